// The operating system's files (POSIX): positioned I/O, fsync, and the share modes of the
// records' home platform emulated with open-file-description locks.
//
// Share modes. Every open holds shared (read) OFD locks on marker bytes far above the format's
// own lock bytes (which lie below 2^31 + 1025 + 2^32): "has read access", "has write access",
// "denies read", "denies write". Before an open is granted it takes its own markers and then
// probes (F_OFD_GETLK, write-lock probe) the markers it conflicts with; a marker held by another
// open file description is a conflict. Because every open takes its markers before it probes,
// two racing opens can never both succeed against each other; a short exclusive guard lock,
// taken by every open whose descriptor can write, orders such opens so that they do not both
// fail either. OFD locks belong to the open file description, so two opens in one process
// conflict exactly as two processes do, and closing another descriptor of the file drops nothing.
// On a file system that keeps no locks at all (ENOLCK and the like) share modes are not enforced:
// opens go ahead rather than fail.
#include <fcntl.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/os_errors.h"
#include "platform/paths.h"
#include "platform/sharing.h"

namespace vorka::platform {
namespace {

constexpr off_t kMarkerBase = off_t{1} << 62;
constexpr off_t kHasReadMarker = kMarkerBase + 0;
constexpr off_t kHasWriteMarker = kMarkerBase + 1;
constexpr off_t kDenyReadMarker = kMarkerBase + 2;
constexpr off_t kDenyWriteMarker = kMarkerBase + 3;
constexpr off_t kGuardMarker = kMarkerBase + 4;

constexpr std::uint64_t kMaxOffset = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());

// Whether `error` says that the file's file system keeps no locks at all (some network file
// systems); share modes are then not enforced rather than every open refused.
bool noLocksHere(int error) {
  return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS;
}

// fcntl with an OFD lock request, retried on EINTR; returns 0 or errno.
int lockRequest(int fd, int command, short type, off_t start, off_t length, struct flock* result = nullptr) {
  struct flock request {};
  request.l_type = type;
  request.l_whence = SEEK_SET;
  request.l_start = start;
  request.l_len = length;
  request.l_pid = 0;  // required for OFD locks
  while (fcntl(fd, command, &request) == -1) {
    if (errno != EINTR) return errno;
  }
  if (result != nullptr) *result = request;
  return 0;
}

// 0 when no other open file description holds a lock on `marker`, kAccessDenied when one does.
int probeMarker(int fd, off_t marker) {
  struct flock found {};
  if (int error = lockRequest(fd, F_OFD_GETLK, F_WRLCK, marker, 1, &found); error != 0) {
    return noLocksHere(error) ? kOk : codeFromErrno(error);
  }
  return found.l_type == F_UNLCK ? kOk : kAccessDenied;
}

// The code for a path the system reported missing (ENOENT): kPathNotFound when the directory
// that should hold it is missing too, otherwise kFileNotFound.
int missingCode(const std::string& path) {
  if (!path.empty() && path.back() == '/') return kPathNotFound;
  std::string parent = parentDirectory(path);
  if (parent.empty()) return kFileNotFound;
  struct stat status {};
  if (::stat(parent.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return kFileNotFound;
  return kPathNotFound;
}

int pathError(const std::string& path, int error) {
  if (error != ENOENT) return codeFromErrno(error);
  const int code = missingCode(path);
  noteSystemFailure(code, error);
  return code;
}

void unmapBytes(void* base, std::size_t length) {
  (void)::munmap(base, length);
}

// Maps the regular file open at `fd` read-only from `offset` to its end, every page brought in
// at once (MAP_POPULATE: one call instead of a fault per page), when it holds from 1 to
// `maxLength` bytes there. False, mapping nothing, for any other file or a failed mapping.
bool mapRegularFile(int fd, std::uint64_t offset, std::size_t maxLength, MappedBytes* mapped) {
  struct stat status {};
  if (::fstat(fd, &status) == -1 || !S_ISREG(status.st_mode)) return false;
  const auto size = static_cast<std::uint64_t>(status.st_size);
  if (offset >= size || size - offset > maxLength) return false;
  const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  const std::uint64_t start = offset - offset % page;
  const auto length = static_cast<std::size_t>(size - start);
  void* base = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, static_cast<off_t>(start));
  if (base == MAP_FAILED) return false;
  *mapped = MappedBytes(base, length, static_cast<std::size_t>(offset - start), unmapBytes);
  return true;
}

// Whether [offset, offset + size) can be addressed with off_t.
bool rangeFits(std::uint64_t offset, std::uint64_t size) {
  return offset <= kMaxOffset && size <= kMaxOffset - offset;
}

class PosixFile final : public File {
 public:
  PosixFile(int fd, Access access) : fd_(fd), access_(access) {}
  ~PosixFile() override { ::close(fd_); }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  int read(std::uint64_t offset, void* data, std::size_t size, std::size_t* done) override {
    *done = 0;
    if (!readsData(access_)) return kAccessDenied;
    if (!rangeFits(offset, size)) return kOperatingSystemError;
    auto* bytes = static_cast<unsigned char*>(data);
    while (*done < size) {
      ssize_t n = 0;
      if (!sequential_) {
        n = ::pread(fd_, bytes + *done, size - *done, static_cast<off_t>(offset + *done));
        if (n < 0 && errno == ESPIPE) {
          // A pipe, FIFO or terminal: it can only be read in order, from where it stands.
          sequential_ = true;
          continue;
        }
      } else {
        if (offset + *done != consumed_) return kOperatingSystemError;
        n = ::read(fd_, bytes + *done, size - *done);
        if (n > 0) consumed_ += static_cast<std::uint64_t>(n);
      }
      if (n < 0) {
        if (errno == EINTR) continue;
        return codeFromErrno(errno);
      }
      if (n == 0) break;  // end of file
      *done += static_cast<std::size_t>(n);
    }
    return kOk;
  }

  int write(std::uint64_t offset, const void* data, std::size_t size, std::size_t* done) override {
    *done = 0;
    if (!writesData(access_)) return kAccessDenied;
    if (!rangeFits(offset, size)) return kOperatingSystemError;
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (*done < size) {
      ssize_t n = ::pwrite(fd_, bytes + *done, size - *done, static_cast<off_t>(offset + *done));
      if (n < 0) {
        if (errno == EINTR) continue;
        return codeFromErrno(errno);  // *done still counts what was stored before the failure
      }
      if (n == 0) break;  // nothing more can be stored: a short write
      *done += static_cast<std::size_t>(n);
    }
    return kOk;
  }

  int sync() override {
    while (::fsync(fd_) == -1) {
      if (errno != EINTR) return codeFromErrno(errno);
    }
    return kOk;
  }

  int truncate(std::uint64_t length) override {
    if (!writesData(access_)) return kAccessDenied;
    if (length > kMaxOffset) return kOperatingSystemError;
    while (::ftruncate(fd_, static_cast<off_t>(length)) == -1) {
      if (errno != EINTR) return codeFromErrno(errno);
    }
    return kOk;
  }

  int map(std::size_t maxLength, MappedBytes* mapped) override {
    if (!readsData(access_)) return kAccessDenied;
    return mapRegularFile(fd_, 0, maxLength, mapped) ? kOk : kUnsupportedFileDriverFunction;
  }

  int length(std::uint64_t* length) override {
    struct stat status {};
    if (::fstat(fd_, &status) == -1) return codeFromErrno(errno);
    *length = static_cast<std::uint64_t>(status.st_size);
    return kOk;
  }

  // A descriptor without write access cannot hold an exclusive lock: kAccessDenied.
  int lock(std::uint64_t offset, std::uint64_t length) override {
    if (int code = checkLockRange(offset, length); code != kOk) return code;
    int error =
        lockRequest(fd_, F_OFD_SETLK, F_WRLCK, static_cast<off_t>(offset), static_cast<off_t>(length));
    if (error == EBADF) return kAccessDenied;  // a descriptor without write access holds no exclusive lock
    return codeFromErrno(error);
  }

  int unlock(std::uint64_t offset, std::uint64_t length) override {
    if (int code = checkLockRange(offset, length); code != kOk) return code;
    return codeFromErrno(
        lockRequest(fd_, F_OFD_SETLK, F_UNLCK, static_cast<off_t>(offset), static_cast<off_t>(length)));
  }

 private:
  // Lock ranges must be non-empty and stay below the share-mode markers.
  static int checkLockRange(std::uint64_t offset, std::uint64_t length) {
    auto limit = static_cast<std::uint64_t>(kMarkerBase);
    if (length == 0 || offset >= limit || length > limit - offset) return kOperatingSystemError;
    return kOk;
  }

  int fd_;
  Access access_;
  bool sequential_ = false;     // the file cannot seek: reads continue where the last one ended
  std::uint64_t consumed_ = 0;  // bytes read so far from such a file
};

// Takes the markers of an open with `mode` on `fd` and checks them against every other open of
// the file. `readable`/`writable` tell what the descriptor itself allows: a descriptor that
// cannot read (a write-only open of a file without read permission) holds no markers, though it
// is still checked against the others.
int claimSharing(int fd, const OpenMode& mode, bool readable, bool writable) {
  if (writable) {
    if (int error = lockRequest(fd, F_OFD_SETLKW, F_WRLCK, kGuardMarker, 1); error != 0) {
      return noLocksHere(error) ? kOk : codeFromErrno(error);
    }
  }
  struct Claim {
    bool wanted;
    off_t marker;
  };
  const Claim claims[] = {
      {readsData(mode.access), kHasReadMarker},
      {writesData(mode.access), kHasWriteMarker},
      {deniesRead(mode.sharing), kDenyReadMarker},
      {deniesWrite(mode.sharing), kDenyWriteMarker},
  };
  int code = kOk;
  if (readable) {  // shared locks need a readable descriptor
    for (const Claim& claim : claims) {
      if (!claim.wanted) continue;
      if (int error = lockRequest(fd, F_OFD_SETLK, F_RDLCK, claim.marker, 1); error != 0) {
        code = noLocksHere(error) ? kOk : codeFromErrno(error);
        break;
      }
    }
  }
  // What this open may not meet in others: their markers of the opposite kind.
  const Claim conflicts[] = {
      {readsData(mode.access), kDenyReadMarker},
      {writesData(mode.access), kDenyWriteMarker},
      {deniesRead(mode.sharing), kHasReadMarker},
      {deniesWrite(mode.sharing), kHasWriteMarker},
  };
  for (const Claim& conflict : conflicts) {
    if (code != kOk) break;
    if (conflict.wanted) code = probeMarker(fd, conflict.marker);
  }
  if (writable) (void)lockRequest(fd, F_OFD_SETLK, F_UNLCK, kGuardMarker, 1);
  return code;
}

class PosixFileSystem final : public FileSystem {
 public:
  int open(const std::string& path, const OpenMode& mode, std::unique_ptr<File>* file) override {
    file->reset();
    // Emptying a file is writing to it.
    if (mode.disposition == Disposition::kCreateOrTruncate && !writesData(mode.access)) return kAccessDenied;
    int flags = O_CLOEXEC;
    if (mode.disposition != Disposition::kOpenExisting) flags |= O_CREAT;
    // Write-only opens still ask for read access when they can: the share markers are shared
    // locks, which need a readable descriptor.
    int access_flags = mode.access == Access::kRead ? O_RDONLY : O_RDWR;
    int fd = openRetrying(path, flags | access_flags);
    if (fd < 0 && errno == EACCES && mode.access == Access::kWrite) {
      access_flags = O_WRONLY;
      fd = openRetrying(path, flags | access_flags);
    }
    if (fd < 0) return pathError(path, errno);
    struct stat status {};
    if (::fstat(fd, &status) == -1 || S_ISDIR(status.st_mode)) {
      const bool directory = S_ISDIR(status.st_mode);
      int code = codeFromErrno(directory ? EISDIR : errno);
      ::close(fd);
      return code;
    }
    bool readable = access_flags != O_WRONLY;
    bool writable = access_flags != O_RDONLY;
    int code = claimSharing(fd, mode, readable, writable);
    if (code == kOk && mode.disposition == Disposition::kCreateOrTruncate) {
      // Emptied only now, so that an open refused for sharing leaves the file untouched.
      while (::ftruncate(fd, 0) == -1) {
        if (errno != EINTR) {
          code = codeFromErrno(errno);
          break;
        }
      }
    }
    if (code != kOk) {
      ::close(fd);
      return code;
    }
    *file = std::make_unique<PosixFile>(fd, mode.access);
    return kOk;
  }

  int remove(const std::string& path) override {
    if (::unlink(path.c_str()) == -1) return pathError(path, errno);
    return kOk;
  }

  int rename(const std::string& from, const std::string& to) override {
    if (::rename(from.c_str(), to.c_str()) == -1) {
      int error = errno;
      if (error == ENOENT) {
        // Either the source is missing, or the directory that should receive it.
        struct stat status {};
        return ::lstat(from.c_str(), &status) == -1 ? missingCode(from) : kPathNotFound;
      }
      return codeFromErrno(error);
    }
    return kOk;
  }

  int syncDirectory(const std::string& directory) override {
    const char* name = directory.empty() ? "." : directory.c_str();
    int fd = openRetrying(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? kPathNotFound : codeFromErrno(errno);
    int code = kOk;
    while (::fsync(fd) == -1) {
      if (errno != EINTR) {
        code = codeFromErrno(errno);
        break;
      }
    }
    ::close(fd);
    return code;
  }

  int createDirectory(const std::string& path) override {
    // Each prefix that ends before a slash, then the whole path: parents come first.
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
      const std::string prefix = path.substr(0, end);
      if (!prefix.empty() && ::mkdir(prefix.c_str(), 0777) == -1 && errno != EEXIST) {
        return errno == ENOTDIR ? kPathNotFound : codeFromErrno(errno);
      }
      if (end == std::string::npos) break;
    }
    return isDirectory(path) ? kOk : kPathNotFound;
  }

  int currentDirectory(std::string* directory) override {
    std::vector<char> buffer(256);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
      if (errno != ERANGE) return codeFromErrno(errno);
      buffer.resize(buffer.size() * 2);
    }
    *directory = buffer.data();
    return kOk;
  }

  int setCurrentDirectory(const std::string& directory) override {
    if (::chdir(directory.c_str()) == -1) return errno == ENOENT ? kPathNotFound : codeFromErrno(errno);
    return kOk;
  }

  bool isDirectory(const std::string& path) override {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
  }

  bool exists(const std::string& path) override {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
  }

 private:
  static int openRetrying(const std::string& path, int flags) {
    int fd;
    do {
      fd = ::open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
  }
};

}  // namespace

bool mapStandardInput(std::size_t maxLength, MappedBytes* mapped) {
  const off_t position = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
  if (position < 0 || !mapRegularFile(STDIN_FILENO, static_cast<std::uint64_t>(position), maxLength, mapped))
    return false;
  (void)::lseek(STDIN_FILENO, 0, SEEK_END);
  return true;
}

FileSystem& systemFileSystem() {
  static PosixFileSystem instance;
  return instance;
}

std::string homeDirectory() {
  std::string home;
  if (const char* variable = std::getenv("HOME"); variable != nullptr && *variable != '\0') {
    home = variable;
  } else {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr) {
      home = found->pw_dir;
    }
  }
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  return home;
}

}  // namespace vorka::platform
