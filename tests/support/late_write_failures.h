// The three ways a save's writes can fail around the commit point, for the save tests of every
// file kind: the first write (nothing is saved), the last write once (the save is durable and
// its own access after the failure completes the file), and the last write and every one after
// it (durable, with the file left to be completed at its next open).
#pragma once

#include <array>
#include <cstdint>

namespace vorka::testing {

struct LateWriteFailure {
  const char* what;
  std::uint64_t write;  // the failing write, counted from 1
  bool persistent;      // every write from then on fails, so the file stays to be completed
  bool saved;
};

// `writesOfASave`: the writes of the same save without a failure; its last one puts the
// completed header in place.
inline std::array<LateWriteFailure, 3> lateWriteFailures(std::uint64_t writesOfASave) {
  return {{
      {"the first write fails", 1, false, false},
      {"the last write fails", writesOfASave, false, true},
      {"every write from the last one on fails", writesOfASave, true, true},
  }};
}

}  // namespace vorka::testing
