/*
 * Tests each open's access against what the other denies, in both directions, so swapping the two
 * opens gives the same answer.
 */
#include "platform/sharing.h"

namespace vorka::platform {

bool sharingCompatible(Access held_access, Sharing held_sharing, Access access, Sharing sharing) {
  if (readsData(access) && deniesRead(held_sharing)) return false;
  if (writesData(access) && deniesWrite(held_sharing)) return false;
  if (readsData(held_access) && deniesRead(sharing)) return false;
  if (writesData(held_access) && deniesWrite(sharing)) return false;
  return true;
}

}  // namespace vorka::platform
