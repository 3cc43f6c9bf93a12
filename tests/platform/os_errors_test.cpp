#include "platform/os_errors.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/errors.h"

namespace vorka::platform {
namespace {

TEST(CodeFromErrno, MapsOperatingSystemErrorsToCodes) {
  struct Case {
    int error_number;
    int code;
  };
  const Case cases[] = {
    {0, kOk},
    {ENOENT, kFileNotFound},
    {ENOTDIR, kPathNotFound},
    {EMFILE, kTooManyOpenFiles},
    {ENFILE, kTooManyOpenFiles},
    {EACCES, kAccessDenied},
    {EPERM, kAccessDenied},
    {EROFS, kAccessDenied},
    {EAGAIN, kAccessDenied},
#if EWOULDBLOCK == EAGAIN  // a number of its own in the Windows C library, where no file call gives it
    {EWOULDBLOCK, kAccessDenied},
#endif
    {ETXTBSY, kAccessDenied},
    {ENOMEM, kInsufficientMemory},
    {ENAMETOOLONG, kInvalidFilename},
    {ENOSPC, kDiskFull},
#ifdef EDQUOT  // not in every C library
    {EDQUOT, kDiskFull},
#endif
    {EIO, kInputOutputError},
    {EINVAL, kOperatingSystemError},
    {EBADF, kOperatingSystemError},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(codeFromErrno(c.error_number), c.code) << "errno " << c.error_number;
  }
}

TEST(CodeFromErrno, NeverPassesAnOperatingSystemNumberThrough) {
  // Whatever the number, the result is a code of the system's table.
  for (int error_number = 1; error_number < 200; ++error_number) {
    int code = codeFromErrno(error_number);
    EXPECT_NE(errorText(code), "Unknown Error") << "errno " << error_number;
    // These two codes are checked by name, because a text lookup alone would not rule them out.
    EXPECT_TRUE(code != kInvalidDataFile && code != kFileSystemError) << "errno " << error_number;
  }
}

}  // namespace
}  // namespace vorka::platform
