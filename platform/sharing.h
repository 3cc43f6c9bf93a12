// The rule by which two opens of one file exclude each other through their access and sharing
// modes; the system and the in-memory file systems both decide conflicts with it.
#pragma once

#include "platform/file_system.h"

namespace vorka::platform {

// True when an open with `access`/`sharing` may coexist with an open already held with
// `held_access`/`held_sharing`: neither denies what the other does. The rule is symmetric.
[[nodiscard]] bool sharingCompatible(Access held_access, Sharing held_sharing, Access access,
                                     Sharing sharing);

[[nodiscard]] inline bool readsData(Access access) {
  return access != Access::kWrite;
}
[[nodiscard]] inline bool writesData(Access access) {
  return access != Access::kRead;
}
[[nodiscard]] inline bool deniesRead(Sharing sharing) {
  return sharing == Sharing::kDenyRead || sharing == Sharing::kDenyAll;
}
[[nodiscard]] inline bool deniesWrite(Sharing sharing) {
  return sharing == Sharing::kDenyWrite || sharing == Sharing::kDenyAll;
}

}  // namespace vorka::platform
