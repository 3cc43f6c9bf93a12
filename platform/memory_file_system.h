// A file system held in memory, for tests: the share modes and byte-range locks of the system's
// files, and a model of what survives a power cut (what was last forced to disk).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_system.h"

namespace vorka::platform {

// Paths are "/"-separated; a relative path is taken against the object's current directory,
// which starts as the root "/". On Windows names with a drive letter and backslashes are taken
// too, as names of the one tree (see slashSeparated): "C:\GAMES\ID1" is "/GAMES/ID1". Only the
// root exists at first: create directories with createDirectory(). Opens of one file conflict by
// their share modes exactly as on the system's files, and lock()/unlock() behave as
// open-file-description locks: a range held by another open File gives kAccessDenied, a File may
// lock a range again that it holds itself, and closing a File releases its locks.
//
// Durability model. Every file keeps two contents: its current one and its durable one, the
// content as last forced by File::sync(). Names are durable separately: a create, rename or
// remove becomes durable when syncDirectory() runs on the directory that holds the name
// (with Options::sync_makes_name_durable, File::sync() also makes the file's current names
// durable, as journaling file systems do in practice). Directories themselves are always
// durable. powerCut() keeps only what is durable.
//
// Files hold the object's state alive, so a File may outlive the MemoryFileSystem; a File opened
// before a power cut fails every call afterwards with kInputOutputError. A file cannot grow
// beyond kMaxFileLength bytes (kDiskFull). One thread only.
class MemoryFileSystem final : public FileSystem {
 public:
  static constexpr std::uint64_t kMaxFileLength = std::uint64_t{1} << 30;

  struct Options {
    bool sync_makes_name_durable = false;
  };

  // How powerCut() treats data written since the last sync.
  struct PowerCut {
    // false: every file returns exactly to its durable content. true: the file's length is either
    // its durable or its current length, and each 256-byte block written or cut since the last
    // sync holds its durable bytes, its current bytes (zeros where the chosen content is shorter)
    // or garbage; the choices are drawn from `seed`.
    bool garble = false;
    std::uint64_t seed = 0;
  };

  MemoryFileSystem();
  explicit MemoryFileSystem(Options options);
  ~MemoryFileSystem() override;
  MemoryFileSystem(const MemoryFileSystem&) = delete;
  MemoryFileSystem& operator=(const MemoryFileSystem&) = delete;

  int open(const std::string& path, const OpenMode& mode, std::unique_ptr<File>* file) override;
  int remove(const std::string& path) override;
  int rename(const std::string& from, const std::string& to) override;
  int syncDirectory(const std::string& directory) override;
  int currentDirectory(std::string* directory) override;
  int setCurrentDirectory(const std::string& directory) override;
  bool isDirectory(const std::string& path) override;
  bool exists(const std::string& path) override;
  int createDirectory(const std::string& path) override;

  // Throws away everything not durable (see the class comment). Open Files die; their share modes
  // and locks are gone.
  void powerCut(const PowerCut& how);
  void powerCut() { powerCut(PowerCut{}); }

  struct State;  // the files, names and directories, shared with the open Files

 private:
  std::shared_ptr<State> state_;
};

}  // namespace vorka::platform
