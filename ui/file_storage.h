// The program's storage: the message list in VORKA.TPS and the setup in SETUP.TPS of the working
// directory, read and written through the data layer; each message drawn with its own font file;
// scripts written into the script directory. Every notice of the data layer reaches the caller.
#pragma once

#include "data/message_file.h"
#include "data/setup_file.h"
#include "platform/file_system.h"
#include "ui/storage.h"

namespace vorka::ui {

class FileStorage : public Storage {
 public:
  // Every file is reached through `fs`, relative to its current directory at the time of each
  // operation. REQUIRES: `fs` outlives this object. One object serves the whole run, so that what
  // a load or a read found (a damaged file, the state it was in) guards the save or write that
  // follows it.
  explicit FileStorage(platform::FileSystem& fs);

  data::Outcome loadMessages(std::vector<records::MessageRecord>* list) override;
  bool messagesUnchangedSinceLoad() override { return messageFile_.unchangedSinceLoad(); }
  data::Outcome saveMessages(const std::vector<records::MessageRecord>& list) override;
  data::Outcome readSetup(records::SetupRecord* cfg) override;
  data::Outcome readSetupForWindow(records::SetupRecord* cfg, bool* found) override;
  data::Outcome writeSetup(const records::SetupRecord& cfg) override;
  data::Outcome fillLetterTable(std::string_view fontName, records::LetterTable* table) override;
  generation::GenerationResult generate(const records::MessageRecord& message,
                                        const records::SetupRecord& cfg, const records::LetterTable& letters,
                                        generation::GenerationState& state) override;
  std::vector<std::string> fontFileNames() override;
  platform::FileSystem& fileSystem() override { return fs_; }

 private:
  platform::FileSystem& fs_;
  data::MessageFile messageFile_;
  data::SetupFile setupFile_;
};

}  // namespace vorka::ui
