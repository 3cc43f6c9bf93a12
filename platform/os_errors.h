// The one table that turns operating-system error numbers (errno, and on Windows the system's
// own error values) into the system's codes, so that an OS number never leaks out where it
// could be mistaken for a code such as 36.
#pragma once

#include <string>

namespace vorka::platform {

// The code of platform/errors.h for `error_number` (an errno value); 0 maps to kOk and every
// number without an entry of its own to kOperatingSystemError. A failure (any number but 0) is
// also remembered as this thread's last system failure, see systemReason.
[[nodiscard]] int codeFromErrno(int error_number);

// Remembers `error_number` (an errno value) as this thread's last system failure, reported as
// `code` (for the callers that pick a code of their own, such as kPathNotFound for a missing
// directory).
void noteSystemFailure(int code, int error_number);

#ifdef _WIN32
// The same for a Windows error value (GetLastError): 0 maps to kOk, every value without an entry
// of its own to kOperatingSystemError, and a failure is remembered for systemReason.
[[nodiscard]] int codeFromWindowsError(unsigned long error);
#endif

// The operating system's own words for the last system failure of this thread ("Read-only file
// system"), when that failure was reported as `code`; empty otherwise, so that a code that did
// not come from the operating system is never explained by an older failure.
[[nodiscard]] std::string systemReason(int code);

// Forgets the last system failure (a program starting a new operation).
void forgetSystemFailure();

}  // namespace vorka::platform
