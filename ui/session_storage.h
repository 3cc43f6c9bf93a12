// The program's storage until the message and setup files are read and written: messages and
// the setup live in memory for one run (nothing is kept when the program ends); scripts and font
// files are written and read for real in the working directory, and "DEFFONT.FNT", when no such
// file exists there, is the installed default font built into the program.
#pragma once

#include "platform/file_system.h"
#include "ui/memory_storage.h"

namespace vorka::ui {

class SessionStorage : public MemoryStorage {
 public:
  // Scripts are written through `fs`.
  explicit SessionStorage(platform::FileSystem& fs);

  // Each message is drawn with its own font file, read as it is generated.
  StorageResult fillLetterTable(std::string_view fontName, records::LetterTable* table) override;
  platform::FileSystem& fileSystem() override { return fs_; }

 private:
  platform::FileSystem& fs_;
};

}  // namespace vorka::ui
