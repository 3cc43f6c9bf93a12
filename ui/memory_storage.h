// Storage that keeps the message, setup and font "files" in memory: the tests' storage (and the
// screenshot tool's, which must not touch a real directory). Every call is logged by name,
// and each operation can be made to fail with a chosen result.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/memory_file_system.h"
#include "ui/storage.h"

namespace vorka::ui {

class MemoryStorage : public Storage {
 public:
  using Generator =
      std::function<generation::GenerationResult(const records::MessageRecord&, const records::SetupRecord&,
                                                 const records::LetterTable&, generation::GenerationState&)>;

  // nullopt: the file does not exist.
  std::optional<std::vector<records::MessageRecord>> messageFile;
  std::optional<std::vector<records::SetupRecord>> setupFile;
  std::map<std::string, std::vector<records::LetterRecord>> fontFiles;
  // The font edit window's files.
  platform::MemoryFileSystem files;
  // Writes the scripts; without one, generation fails with a notice that it is not available.
  Generator generator;

  // A non-zero code makes the operation fail with this result and change nothing.
  data::Outcome loadFailure, saveFailure, readSetupFailure, readSetupForWindowFailure, writeSetupFailure;
  // A notice returned by an otherwise successful save (a list written under another name).
  std::string saveNotice;
  // Runs at the start of loadMessages, on the thread that loads (the tests hold a load with it).
  std::function<void()> whileLoading;
  // Set by a test that changes messageFile behind the program's back after a load; the next
  // load clears it.
  bool changedSinceLoad = false;
  // The loads that have ended (a test waits for a load that runs on a thread of its own).
  std::atomic<int> loadsEnded{0};

  // The operations called so far, by name ("loadMessages", "saveMessages", "readSetup",
  // "readSetupForWindow", "writeSetup", "fillLetterTable", "generate", "messagesUnchangedSinceLoad").
  std::vector<std::string> calls;

  data::Outcome loadMessages(std::vector<records::MessageRecord>* list) override;
  bool messagesUnchangedSinceLoad() override;
  data::Outcome saveMessages(const std::vector<records::MessageRecord>& list) override;
  data::Outcome readSetup(records::SetupRecord* cfg) override;
  data::Outcome readSetupForWindow(records::SetupRecord* cfg, bool* found) override;
  data::Outcome writeSetup(const records::SetupRecord& cfg) override;
  data::Outcome fillLetterTable(std::string_view fontName, records::LetterTable* table) override;
  generation::GenerationResult generate(const records::MessageRecord& message,
                                        const records::SetupRecord& cfg, const records::LetterTable& letters,
                                        generation::GenerationState& state) override;
  std::vector<std::string> fontFileNames() override;
  platform::FileSystem& fileSystem() override { return files; }
};

}  // namespace vorka::ui
