// The fixed-width text of the records: exactly N bytes, padded with spaces on the right.
#pragma once

#include <algorithm>
#include <array>
#include <compare>
#include <cstddef>
#include <string_view>

#include "records/fixed_string.h"

namespace vorka::records {

// Holds exactly N bytes. Assigning a shorter value pads with spaces, a longer one keeps its first
// N bytes and drops the rest silently. Any byte may be held, NUL and codes above 127 included.
template <std::size_t N>
class FixedText {
 public:
  static constexpr std::size_t kWidth = N;

  constexpr FixedText() { bytes_.fill(' '); }
  constexpr FixedText(std::string_view value) { assign(value); }  // NOLINT: assignment rule applies

  constexpr FixedText& operator=(std::string_view value) {
    assign(value);
    return *this;
  }
  constexpr void assign(std::string_view value) {
    const std::size_t n = std::min(value.size(), N);
    std::copy_n(value.begin(), n, bytes_.begin());
    std::fill(bytes_.begin() + static_cast<std::ptrdiff_t>(n), bytes_.end(), ' ');
  }

  // All N bytes, trailing spaces included.
  constexpr std::string_view view() const { return {bytes_.data(), N}; }
  // The value without its trailing spaces.
  constexpr std::string_view clipped() const { return clip(view()); }
  constexpr bool blank() const { return clipped().empty(); }

  constexpr const char* data() const { return bytes_.data(); }
  constexpr char* data() { return bytes_.data(); }
  static constexpr std::size_t size() { return N; }

  // Comparison as texts: trailing spaces never matter, byte order, case sensitive. Works across
  // widths and against plain strings.
  friend constexpr bool operator==(const FixedText& a, std::string_view b) {
    return compareText(a.view(), b) == 0;
  }
  friend constexpr std::strong_ordering operator<=>(const FixedText& a, std::string_view b) {
    return compareText(a.view(), b) <=> 0;
  }
  template <std::size_t M>
  friend constexpr bool operator==(const FixedText& a, const FixedText<M>& b) {
    return compareText(a.view(), b.view()) == 0;
  }
  template <std::size_t M>
  friend constexpr std::strong_ordering operator<=>(const FixedText& a, const FixedText<M>& b) {
    return compareText(a.view(), b.view()) <=> 0;
  }

 private:
  std::array<char, N> bytes_{};
};

}  // namespace vorka::records
