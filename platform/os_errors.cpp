#include "platform/os_errors.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

#include "platform/errors.h"

namespace vorka::platform {
namespace {

struct SystemFailure {
  int code = kOk;
  unsigned long number = 0;
  bool windows = false;  // `number` is a Windows error value, not an errno value
};
thread_local SystemFailure lastFailure;

int mapErrno(int error_number) {
  switch (error_number) {
    case 0:
      return kOk;
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EAGAIN:  // a lock held by another open file (equal to EWOULDBLOCK on Linux)
    case ETXTBSY:
    case EBUSY:
    case EISDIR:
      return kAccessDenied;
    case ENOMEM:
      return kInsufficientMemory;
    case ENAMETOOLONG:
      return kInvalidFilename;
    case ENOSPC:
#ifdef EDQUOT  // not in every C library (Windows has no quotas in errno)
    case EDQUOT:
#endif
      return kDiskFull;
    case EIO:
      return kInputOutputError;
    default:
      return kOperatingSystemError;
  }
}

#ifdef _WIN32
// Not named by every version of the Windows headers.
constexpr DWORD kErrorDiskQuotaExceeded = 1295;

int mapWindowsError(DWORD error) {
  switch (error) {
    case ERROR_SUCCESS:
      return kOk;
    case ERROR_FILE_NOT_FOUND:
      return kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:  // a malformed path: a wild card, a colon inside a name
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:  // a file where a directory was named
      return kPathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES:
      return kTooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:  // a byte range locked by another open file
    case ERROR_WRITE_PROTECT:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_DRIVE_LOCKED:
    case ERROR_BUSY:
    case ERROR_CURRENT_DIRECTORY:
      return kAccessDenied;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return kInsufficientMemory;
    case ERROR_FILENAME_EXCED_RANGE:
      return kInvalidFilename;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
    case kErrorDiskQuotaExceeded:
      return kDiskFull;
    case ERROR_CRC:
    case ERROR_SEEK:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
      return kInputOutputError;
    default:
      return kOperatingSystemError;
  }
}

// The system's message for `error`, without the line end and the closing full stop that
// Windows puts after it, like the texts of strerror.
std::string windowsMessage(DWORD error) {
  char* buffer = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      error, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
  std::string text = length > 0 && buffer != nullptr ? std::string(buffer, length) : std::string();
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}
#endif

}  // namespace

int codeFromErrno(int error_number) {
  const int code = mapErrno(error_number);
  // Zero leaves an earlier failure remembered; forgetSystemFailure() is what clears it.
  if (error_number != 0) noteSystemFailure(code, error_number);
  return code;
}

void noteSystemFailure(int code, int error_number) {
  lastFailure = {code, static_cast<unsigned long>(error_number), false};
}

#ifdef _WIN32
int codeFromWindowsError(unsigned long error) {
  const int code = mapWindowsError(error);
  if (error != ERROR_SUCCESS) lastFailure = {code, error, true};
  return code;
}
#endif

std::string systemReason(int code) {
  if (code == kOk || lastFailure.code != code || lastFailure.number == 0) return "";
  // "File Not Found" says all that "No such file or directory" would.
  if (code == kFileNotFound) {
#ifdef _WIN32
    if (lastFailure.windows && lastFailure.number == ERROR_FILE_NOT_FOUND) return "";
#endif
    if (!lastFailure.windows && lastFailure.number == ENOENT) return "";
  }
#ifdef _WIN32
  if (lastFailure.windows) return windowsMessage(lastFailure.number);
#endif
  return std::strerror(static_cast<int>(lastFailure.number));
}

void forgetSystemFailure() {
  lastFailure = {};
}

}  // namespace vorka::platform
