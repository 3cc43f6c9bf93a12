#include "platform/os_errors.h"

#include <cerrno>

#include "platform/errors.h"

namespace vorka::platform {

int codeFromErrno(int error_number) {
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

}  // namespace vorka::platform
