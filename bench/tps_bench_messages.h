// What the TPS benchmarks share: the message records they store (the test support's varied
// message images, 286 bytes each) and the median of repeated runs.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

#include "tests/support/tps_tables.h"
#include "tps/page.h"

namespace vorka::bench {

constexpr int kMessages = 32767;
constexpr int kMessageSize = 286;

inline std::vector<tps::Bytes> messageImages(int count) {
  return tps::testing::variedMessageImages(count);
}

// The median time of `runs` calls of `run`, in milliseconds.
template <typename F>
double medianMilliseconds(F&& run, int runs) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace vorka::bench
