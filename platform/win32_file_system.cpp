// The operating system's files (Windows): CreateFileW with the share modes themselves, reads and
// writes at 64-bit offsets, FlushFileBuffers, and LockFileEx byte-range locks.
//
// Names. The records hold names as bytes, and the system takes them as they are: the only change
// is the one Windows needs to reach its wide-character calls, from the ANSI code page
// (MultiByteToWideChar with CP_ACP), and back for the names the system hands out (the current
// directory). A name with bytes that the code page does not define is refused with
// kInvalidFilename rather than turned into another name; a directory whose name the code page
// cannot spell is refused the same way.
//
// Locks. Windows' byte-range locks belong to one handle, do not merge, and are released only by
// an unlock of exactly the range that was locked. The File interface has the POSIX rules (a File
// may lock what it holds already; an unlock releases every held byte of its range), so each file
// keeps the book of the ranges it holds: a lock takes only the bytes not held yet, an unlock
// releases whole held ranges and takes back the parts of them outside the unlocked range.
#include <windows.h>

#include <algorithm>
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

constexpr std::uint64_t kLockLimit = std::uint64_t{1} << 62;
constexpr std::uint64_t kMaxOffset = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
// One ReadFile or WriteFile moves at most this much; longer transfers loop.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

int lastError() {
  return codeFromWindowsError(GetLastError());
}

// `name` for the wide-character calls; false when the ANSI code page cannot read it (the error
// is then remembered for systemReason).
bool wideName(const std::string& name, std::wstring* wide) {
  wide->clear();
  if (name.empty()) return true;
  if (name.find('\0') != std::string::npos ||
      name.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return false;
  }
  const int size = static_cast<int>(name.size());
  const int length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name.data(), size, nullptr, 0);
  if (length <= 0) return false;
  wide->resize(static_cast<std::size_t>(length));
  return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name.data(), size, wide->data(), length) == length;
}

// A name the system handed out, in the ANSI code page; false when the code page cannot spell it.
bool narrowName(const std::wstring& wide, std::string* name) {
  name->clear();
  if (wide.empty()) return true;
  const int size = static_cast<int>(wide.size());
  BOOL defaulted = FALSE;
  const int length =
      WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0, nullptr, &defaulted);
  if (length <= 0 || defaulted) return false;
  name->resize(static_cast<std::size_t>(length));
  return WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, name->data(), length, nullptr,
                             &defaulted) == length &&
         !defaulted;
}

// Windows' file systems hold names of at most 255 characters.
constexpr std::size_t kMaxComponent = 255;

// The wide name of `path`, or the code of a name that cannot be one: kInvalidFilename for a
// name with a component longer than any file system holds (as ENAMETOOLONG on POSIX), and for
// one the ANSI code page cannot read.
int toWide(const std::string& path, std::wstring* wide) {
  if (!wideName(path, wide)) return kInvalidFilename;
  std::size_t component = 0;
  for (wchar_t c : *wide) {
    component = c == L'\\' || c == L'/' ? 0 : component + 1;
    if (component > kMaxComponent) return kInvalidFilename;
  }
  return kOk;
}

OVERLAPPED at(std::uint64_t offset) {
  OVERLAPPED overlapped{};
  overlapped.Offset = static_cast<DWORD>(offset);
  overlapped.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return overlapped;
}

bool rangeFits(std::uint64_t offset, std::uint64_t size) {
  return offset <= kMaxOffset && size <= kMaxOffset - offset;
}

class Win32File final : public File {
 public:
  Win32File(HANDLE handle, Access access)
      : handle_(handle), access_(access), sequential_(GetFileType(handle) != FILE_TYPE_DISK) {}
  ~Win32File() override { CloseHandle(handle_); }  // releases the locks still held
  Win32File(const Win32File&) = delete;
  Win32File& operator=(const Win32File&) = delete;

  int read(std::uint64_t offset, void* data, std::size_t size, std::size_t* done) override {
    *done = 0;
    if (!readsData(access_)) return kAccessDenied;
    if (!rangeFits(offset, size)) return kOperatingSystemError;
    auto* bytes = static_cast<unsigned char*>(data);
    while (*done < size) {
      // A pipe or a console can only be read in order, from where it stands.
      if (sequential_ && offset + *done != consumed_) return kOperatingSystemError;
      const auto chunk = static_cast<DWORD>(std::min(size - *done, kMaxTransfer));
      OVERLAPPED overlapped = at(offset + *done);
      DWORD n = 0;
      if (!ReadFile(handle_, bytes + *done, chunk, &n, sequential_ ? nullptr : &overlapped)) {
        const DWORD error = GetLastError();
        if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) break;  // the end of the data
        return codeFromWindowsError(error);
      }
      if (n == 0) break;
      *done += n;
      if (sequential_) consumed_ += n;
    }
    return kOk;
  }

  int write(std::uint64_t offset, const void* data, std::size_t size, std::size_t* done) override {
    *done = 0;
    if (!writesData(access_)) return kAccessDenied;
    if (!rangeFits(offset, size)) return kOperatingSystemError;
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (*done < size) {
      const auto chunk = static_cast<DWORD>(std::min(size - *done, kMaxTransfer));
      OVERLAPPED overlapped = at(offset + *done);
      DWORD n = 0;
      if (!WriteFile(handle_, bytes + *done, chunk, &n, sequential_ ? nullptr : &overlapped)) {
        return lastError();  // *done still counts what was stored before the failure
      }
      if (n == 0) break;  // nothing more can be stored: a short write
      *done += n;
    }
    return kOk;
  }

  int sync() override {
    // A handle without write access has written nothing, and Windows refuses to flush it.
    if (!writesData(access_)) return kOk;
    return FlushFileBuffers(handle_) ? kOk : lastError();
  }

  int truncate(std::uint64_t length) override {
    if (!writesData(access_)) return kAccessDenied;
    if (length > kMaxOffset) return kOperatingSystemError;
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(length);
    return SetFileInformationByHandle(handle_, FileEndOfFileInfo, &end, sizeof end) ? kOk : lastError();
  }

  int length(std::uint64_t* length) override {
    *length = 0;
    if (sequential_) return kOk;  // a pipe or a console has no length
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle_, &size)) return lastError();
    *length = static_cast<std::uint64_t>(size.QuadPart);
    return kOk;
  }

  // As on POSIX, a file opened without write access holds no exclusive lock: kAccessDenied.
  int lock(std::uint64_t offset, std::uint64_t length) override {
    if (int code = checkLockRange(offset, length); code != kOk) return code;
    if (!writesData(access_)) return kAccessDenied;
    // The parts of the range that this file does not hold yet.
    std::vector<Range> missing;
    std::uint64_t from = offset;
    const std::uint64_t end = offset + length;
    for (const Range& held : held_) {  // sorted, disjoint
      if (held.end <= from) continue;
      if (held.begin >= end) break;
      if (held.begin > from) missing.push_back({from, held.begin});
      from = std::max(from, held.end);
    }
    if (from < end) missing.push_back({from, end});
    for (std::size_t i = 0; i < missing.size(); ++i) {
      if (int code = lockRange(missing[i]); code != kOk) {
        for (std::size_t j = 0; j < i; ++j) (void)unlockRange(missing[j]);
        return code;
      }
    }
    held_.insert(held_.end(), missing.begin(), missing.end());
    std::sort(held_.begin(), held_.end(), [](const Range& a, const Range& b) { return a.begin < b.begin; });
    return kOk;
  }

  int unlock(std::uint64_t offset, std::uint64_t length) override {
    if (int code = checkLockRange(offset, length); code != kOk) return code;
    const std::uint64_t end = offset + length;
    int result = kOk;
    std::vector<Range> kept;
    std::vector<Range> retaken;  // the parts of released ranges outside [offset, end)
    for (const Range& held : held_) {
      if (held.end <= offset || held.begin >= end) {
        kept.push_back(held);
        continue;
      }
      if (int code = unlockRange(held); code != kOk) {
        if (result == kOk) result = code;
        kept.push_back(held);
        continue;
      }
      if (held.begin < offset) retaken.push_back({held.begin, offset});
      if (end < held.end) retaken.push_back({end, held.end});
    }
    // Another open file may take a byte of these parts between the release and the new lock;
    // then that part is lost and the unlock reports it. The program's own locks never split so.
    for (const Range& part : retaken) {
      if (int code = lockRange(part); code == kOk) {
        kept.push_back(part);
      } else if (result == kOk) {
        result = code;
      }
    }
    std::sort(kept.begin(), kept.end(), [](const Range& a, const Range& b) { return a.begin < b.begin; });
    held_ = std::move(kept);
    return result;
  }

 private:
  struct Range {
    std::uint64_t begin;
    std::uint64_t end;
  };

  // Lock ranges must be non-empty and end below 2^62, as on every file system of the program.
  static int checkLockRange(std::uint64_t offset, std::uint64_t length) {
    if (length == 0 || offset >= kLockLimit || length > kLockLimit - offset) return kOperatingSystemError;
    return kOk;
  }

  int lockRange(const Range& range) {
    OVERLAPPED overlapped = at(range.begin);
    const std::uint64_t length = range.end - range.begin;
    if (LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                   static_cast<DWORD>(length), static_cast<DWORD>(length >> 32), &overlapped)) {
      return kOk;
    }
    return lastError();  // ERROR_LOCK_VIOLATION: held by another open file, kAccessDenied
  }

  int unlockRange(const Range& range) {
    OVERLAPPED overlapped = at(range.begin);
    const std::uint64_t length = range.end - range.begin;
    return UnlockFileEx(handle_, 0, static_cast<DWORD>(length), static_cast<DWORD>(length >> 32), &overlapped)
               ? kOk
               : lastError();
  }

  HANDLE handle_;
  Access access_;
  bool sequential_;             // a pipe or a console: reads continue where the last one ended
  std::uint64_t consumed_ = 0;  // bytes read so far from such a file
  std::vector<Range> held_;     // the ranges this handle has locked, sorted and disjoint
};

// The attributes of `path`, or INVALID_FILE_ATTRIBUTES (the error then set).
DWORD attributesOf(const std::string& path) {
  std::wstring wide;
  if (!wideName(path, &wide)) return INVALID_FILE_ATTRIBUTES;
  return GetFileAttributesW(wide.c_str());
}

// The code for a path that names no directory: kPathNotFound, whatever Windows said about it.
int directoryError(DWORD error) {
  const int code = codeFromWindowsError(error);
  return code == kFileNotFound ? kPathNotFound : code;
}

class Win32FileSystem final : public FileSystem {
 public:
  int open(const std::string& path, const OpenMode& mode, std::unique_ptr<File>* file) override {
    file->reset();
    // Emptying a file is writing to it.
    if (mode.disposition == Disposition::kCreateOrTruncate && !writesData(mode.access)) return kAccessDenied;
    std::wstring wide;
    if (int code = toWide(path, &wide); code != kOk) return code;
    const DWORD access =
        (readsData(mode.access) ? GENERIC_READ : 0) | (writesData(mode.access) ? GENERIC_WRITE : 0);
    const DWORD share =
        (deniesRead(mode.sharing) ? 0 : FILE_SHARE_READ) | (deniesWrite(mode.sharing) ? 0 : FILE_SHARE_WRITE);
    const DWORD creation = mode.disposition == Disposition::kOpenExisting ? OPEN_EXISTING : OPEN_ALWAYS;
    // Handles are not inherited by child processes (no security attributes asking for it).
    HANDLE handle =
        CreateFileW(wide.c_str(), access, share, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return lastError();  // a directory gives ERROR_ACCESS_DENIED
    auto opened = std::make_unique<Win32File>(handle, mode.access);
    // Emptied only once the open is granted, as on POSIX, so that a refused open leaves the file
    // as it was.
    if (mode.disposition == Disposition::kCreateOrTruncate) {
      if (int code = opened->truncate(0); code != kOk) return code;
    }
    *file = std::move(opened);
    return kOk;
  }

  int remove(const std::string& path) override {
    std::wstring wide;
    if (int code = toWide(path, &wide); code != kOk) return code;
    return DeleteFileW(wide.c_str()) ? kOk : lastError();
  }

  int rename(const std::string& from, const std::string& to) override {
    std::wstring source;
    std::wstring target;
    if (int code = toWide(from, &source); code != kOk) return code;
    if (int code = toWide(to, &target); code != kOk) return code;
    // Write-through: the call returns once the new name is on the disk.
    return MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? kOk
               : lastError();
  }

  // Windows has no call that forces a directory's entries to disk the way fsync does; its file
  // systems keep their metadata in a journal, and renames are written through (above). What
  // is left to check is that the directory exists.
  int syncDirectory(const std::string& directory) override {
    const DWORD attributes = attributesOf(directory.empty() ? "." : directory);
    if (attributes == INVALID_FILE_ATTRIBUTES) return directoryError(GetLastError());
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? kOk : kPathNotFound;
  }

  int createDirectory(const std::string& path) override {
    // Each prefix that ends before a separator, then the whole path: parents come first. The
    // drive and the root are never created.
    for (std::size_t end = 0; end <= path.size(); ++end) {
      if (end < path.size() && !isPathSeparator(path[end])) continue;
      const std::string prefix = path.substr(0, end);
      if (prefix.empty() || parentDirectory(prefix) == prefix || isPathSeparator(prefix.back())) continue;
      std::wstring wide;
      if (int code = toWide(prefix, &wide); code != kOk) return code;
      if (!CreateDirectoryW(wide.c_str(), nullptr)) {
        const DWORD error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED) return directoryError(error);
        // A drive's root or a directory the user may not create in may still exist.
        if (error == ERROR_ACCESS_DENIED && !isDirectory(prefix)) return codeFromWindowsError(error);
      }
    }
    return isDirectory(path) ? kOk : kPathNotFound;
  }

  int currentDirectory(std::string* directory) override {
    const DWORD length = GetCurrentDirectoryW(0, nullptr);
    if (length == 0) return lastError();
    std::wstring wide(length, L'\0');
    const DWORD written = GetCurrentDirectoryW(length, wide.data());
    if (written == 0 || written >= length) return lastError();
    wide.resize(written);
    return narrowName(wide, directory) ? kOk : kInvalidFilename;
  }

  int setCurrentDirectory(const std::string& directory) override {
    std::wstring wide;
    if (int code = toWide(directory, &wide); code != kOk) return code;
    return SetCurrentDirectoryW(wide.c_str()) ? kOk : directoryError(GetLastError());
  }

  bool isDirectory(const std::string& path) override {
    const DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }

  bool exists(const std::string& path) override { return attributesOf(path) != INVALID_FILE_ATTRIBUTES; }
};

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

}  // namespace

FileSystem& systemFileSystem() {
  static Win32FileSystem instance;
  return instance;
}

std::string homeDirectory() {
  std::string home = environment("USERPROFILE");
  if (home.empty()) {
    const std::string drive = environment("HOMEDRIVE");
    const std::string path = environment("HOMEPATH");
    if (!drive.empty() && !path.empty()) home = drive + path;
  }
  while (home.size() > 3 && isPathSeparator(home.back())) home.pop_back();
  return home;
}

std::string driveDirectory(char drive) {
  const wchar_t name[] = {static_cast<wchar_t>(drive), L':', L'\0'};
  std::wstring wide(MAX_PATH, L'\0');
  DWORD length = GetFullPathNameW(name, static_cast<DWORD>(wide.size()), wide.data(), nullptr);
  if (length >= wide.size()) {
    wide.resize(length);
    length = GetFullPathNameW(name, static_cast<DWORD>(wide.size()), wide.data(), nullptr);
  }
  std::string directory;
  if (length == 0 || length >= wide.size() || !narrowName(wide.substr(0, length), &directory)) {
    return std::string{drive, ':', '\\'};
  }
  return directory;
}

// Standard input is read as a stream here: nothing is mapped.
bool mapStandardInput(std::size_t, MappedBytes*) {
  return false;
}

}  // namespace vorka::platform
