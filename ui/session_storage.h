// The program's storage until the message, setup and font files are read and written: messages
// and the setup live in memory for one run (nothing is kept when the program ends), scripts are
// written for real into the script directory, and the font "DEFFONT.FNT" is the installed
// default font, built into the program.
#pragma once

#include "platform/file_system.h"
#include "ui/memory_storage.h"

namespace vorka::ui {

class SessionStorage : public MemoryStorage {
 public:
  // Scripts are written through `fs`.
  explicit SessionStorage(platform::FileSystem& fs);
};

}  // namespace vorka::ui
