// The one table that turns operating-system error numbers (errno) into the system's codes, so
// that an OS number never leaks out where it could be mistaken for a code such as 36.
#pragma once

namespace vorka::platform {

// The code of platform/errors.h for `error_number` (an errno value); 0 maps to kOk and every
// number without an entry of its own to kOperatingSystemError.
[[nodiscard]] int codeFromErrno(int error_number);

}  // namespace vorka::platform
