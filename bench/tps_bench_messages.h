// What the TPS benchmarks share: the message records they store (varied texts, script names and
// effects, each 286 bytes as the message file holds them) and the median of repeated runs.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/tps_tables.h"
#include "tps/page.h"

namespace vorka::bench {

constexpr int kMessages = 32767;
constexpr int kMessageSize = 286;

// The record image of message number i.
inline tps::Bytes messageImage(int i) {
  std::string text = "Message number " + std::to_string(i) + ": ";
  for (int k = 0; k < i % 7; ++k) text += "frag the red team ";
  tps::Bytes image = tps::testing::textImage(kMessageSize, text);
  const std::string script = "MSG" + std::to_string(i % 1000) + ".CFG";
  std::copy(script.begin(), script.end(), image.begin() + 255);
  const std::uint8_t numbers[] = {static_cast<std::uint8_t>(1 + i % 5), 3, 20, 1, 0, 11};
  std::copy(std::begin(numbers), std::end(numbers), image.begin() + 267);
  const std::string font = "DEFFONT.FNT";
  std::copy(font.begin(), font.end(), image.begin() + 273);
  image[285] = 1;
  return image;
}

inline std::vector<tps::Bytes> messageImages(int count) {
  std::vector<tps::Bytes> images;
  images.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) images.push_back(messageImage(i));
  return images;
}

// The median time of `runs` calls of `run`, in milliseconds.
template <typename F>
double medianMilliseconds(F&& run, int runs) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace vorka::bench
