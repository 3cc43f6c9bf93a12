/*
 * Maps errno values to platform codes and keeps one code and errno pair per thread, which each
 * newly noted failure overwrites. codeFromErrno() notes what it maps, while noteSystemFailure()
 * takes a code picked by the caller. systemReason() gives text only while the code it is asked
 * about matches the noted one.
 */
#include "platform/os_errors.h"

#include <cerrno>
#include <cstring>

#include "platform/errors.h"

namespace vorka::platform {
namespace {

struct SystemFailure {
  int code = kOk;
  int errorNumber = 0;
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
    case EDQUOT:
      return kDiskFull;
    case EIO:
      return kInputOutputError;
    default:
      return kOperatingSystemError;
  }
}

}  // namespace

int codeFromErrno(int error_number) {
  const int code = mapErrno(error_number);
  // Zero leaves an earlier failure remembered; forgetSystemFailure() is what clears it.
  if (error_number != 0) noteSystemFailure(code, error_number);
  return code;
}

void noteSystemFailure(int code, int error_number) {
  lastFailure = {code, error_number};
}

std::string systemReason(int code) {
  // An errorNumber of 0 means nothing is noted, so strerror never describes a success.
  if (code == kOk || lastFailure.code != code || lastFailure.errorNumber == 0) return "";
  // "File Not Found" says all that "No such file or directory" would.
  if (code == kFileNotFound && lastFailure.errorNumber == ENOENT) return "";
  return std::strerror(lastFailure.errorNumber);
}

void forgetSystemFailure() {
  lastFailure = {};
}

}  // namespace vorka::platform
