// The one interface through which the core reaches the operating system's files.
// Every call returns an error code of platform/errors.h (0 for success) and never throws.
// Tests swap the implementation (in memory, fault injecting) without touching the callers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/errors.h"
#include "platform/mapped_bytes.h"

namespace vorka::platform {

enum class Access : std::uint8_t { kRead, kWrite, kReadWrite };

// What other opens of the same file are refused while this one is open. The compatibility
// mode of the file drivers behaves as kDenyNone.
enum class Sharing : std::uint8_t { kDenyNone, kDenyWrite, kDenyRead, kDenyAll };

enum class Disposition : std::uint8_t {
  kOpenExisting,      // a missing file fails with kFileNotFound
  kOpenOrCreate,      // a missing file is created empty; an existing one is kept as it is
  kCreateOrTruncate,  // the file is created, or an existing one emptied
};

struct OpenMode {
  Access access = Access::kReadWrite;
  Sharing sharing = Sharing::kDenyWrite;
  Disposition disposition = Disposition::kOpenExisting;
};

// An open file. Offsets are absolute; there is no file position.
class File {
 public:
  virtual ~File() = default;

  // Reads up to `size` bytes at `offset` into `data`; *done is the count read, short only at
  // the end of the file. A file that cannot seek (a pipe, a FIFO, a terminal) is read in order:
  // each read must start where the one before ended (kOperatingSystemError otherwise), and its
  // end is where a read comes back short, whatever length() says.
  [[nodiscard]] virtual int read(std::uint64_t offset, void* data, std::size_t size, std::size_t* done) = 0;
  // Writes `size` bytes at `offset`, extending the file as needed; *done is the count stored.
  // A short write is reported through *done with result 0; callers decide what it means. When
  // the write fails, *done still counts the bytes stored before the failure.
  [[nodiscard]] virtual int write(std::uint64_t offset, const void* data, std::size_t size,
                                  std::size_t* done) = 0;
  // Forces everything written so far to the disk.
  [[nodiscard]] virtual int sync() = 0;
  [[nodiscard]] virtual int truncate(std::uint64_t length) = 0;
  [[nodiscard]] virtual int length(std::uint64_t* length) = 0;
  // Byte-range locks between processes, exclusive, never waiting: a range held by another
  // open file (of this or another process) gives kAccessDenied. Offsets of 2^31 and above are
  // allowed and never touch data. A range must not be empty and must end below 2^62 (the
  // implementations keep the share modes above it). A File may lock a range it holds already;
  // closing a File releases its locks.
  [[nodiscard]] virtual int lock(std::uint64_t offset, std::uint64_t length) = 0;
  [[nodiscard]] virtual int unlock(std::uint64_t offset, std::uint64_t length) = 0;
  // *mapped := the whole file mapped read-only, when it is a regular file of 1 to `maxLength`
  // bytes and the file system maps files; the mapping outlives the File. Any other file, and a
  // file system that maps nothing, gives kUnsupportedFileDriverFunction: the caller reads it.
  [[nodiscard]] virtual int map(std::size_t maxLength, MappedBytes* mapped) {
    (void)maxLength;
    (void)mapped;
    return kUnsupportedFileDriverFunction;
  }
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens `path` (a native path, see nativePath) with the access, sharing and disposition of
  // `mode`. A sharing conflict with another open gives kAccessDenied.
  [[nodiscard]] virtual int open(const std::string& path, const OpenMode& mode,
                                 std::unique_ptr<File>* file) = 0;
  [[nodiscard]] virtual int remove(const std::string& path) = 0;
  // Replaces `to` by `from` in one step.
  [[nodiscard]] virtual int rename(const std::string& from, const std::string& to) = 0;
  // Forces the directory entry changes (create, rename, remove) inside `directory` to disk.
  [[nodiscard]] virtual int syncDirectory(const std::string& directory) = 0;
  // Creates the directory `path` and its missing parents; an existing directory is kOk. A file in
  // the way gives kPathNotFound.
  [[nodiscard]] virtual int createDirectory(const std::string& path) = 0;
  [[nodiscard]] virtual int currentDirectory(std::string* directory) = 0;
  [[nodiscard]] virtual int setCurrentDirectory(const std::string& directory) = 0;
  virtual bool isDirectory(const std::string& path) = 0;
  virtual bool exists(const std::string& path) = 0;
};

// The operating system's own files.
FileSystem& systemFileSystem();

// The user's home directory (native, without a trailing separator). On Linux: HOME when it is
// set and not empty, else the one the user database gives. On Windows: USERPROFILE, else
// HOMEDRIVE and HOMEPATH. Empty when none is known.
std::string homeDirectory();

// A name as the records hold it (Windows style) turned into a native path. On Linux a backslash
// is a directory separator and a leading drive letter such as "C:" is dropped, so
// "C:\GAMES\QUAKE\ID1\" becomes "/GAMES/QUAKE/ID1/"; forward slashes stay. On Windows the name is
// the path as it is. Every other byte reaches the operating system unchanged.
std::string nativePath(std::string_view name);

#ifdef _WIN32
// The current directory of drive `drive` ("D:\GAMES"), which Windows keeps for each drive; the
// drive's root when it has none.
std::string driveDirectory(char drive);
#endif

// `name` (native) made absolute against the current directory of `fs`; "." components and
// repeated separators are dropped, ".." components are left to the operating system (see
// cleanPath). On Windows a name with a drive but no root ("D:ID1") is taken relative to the
// current directory of that drive, and one with a root but no drive ("\ID1") to the root of the
// current directory's drive.
[[nodiscard]] int fullPath(FileSystem& fs, std::string_view name, std::string* path);

}  // namespace vorka::platform
