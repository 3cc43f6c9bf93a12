// Working-text helpers shared by every layer that handles the system's fixed-width texts:
// clipping, 1-based substrings, finding, comparing, the three-digit counter and the 8-bit wrap.
// Bytes are bytes: nothing here looks at a code page, and codes above 127 and NUL are ordinary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorka::records {

// `text` without its trailing spaces; leading spaces stay. An all-space text clips to "".
constexpr std::string_view clip(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return text.substr(0, n);
}

// Characters numbered from 1. A start of 0 (or below) counts as 1; a start beyond the end gives
// "". A length larger than what remains, or a negative length, gives the rest of the text.
constexpr std::string_view substring(std::string_view text, long start, long length) {
  if (start < 1) start = 1;
  const auto first = static_cast<std::size_t>(start - 1);
  if (first >= text.size()) return {};
  const std::size_t rest = text.size() - first;
  if (length < 0 || static_cast<std::size_t>(length) > rest) return text.substr(first);
  return text.substr(first, static_cast<std::size_t>(length));
}

// The 1-based position of the first occurrence of `what` in `text`, 0 when there is none.
// An empty `what` is never found.
constexpr std::size_t find(std::string_view text, std::string_view what) {
  if (what.empty()) return 0;
  const std::size_t at = text.find(what);
  return at == std::string_view::npos ? 0 : at + 1;
}

// Byte-by-byte comparison (unsigned), the shorter text extended with spaces: trailing spaces
// never make two texts differ; case matters. Negative, 0 or positive like memcmp.
constexpr int compareText(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() > b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto ca = static_cast<unsigned char>(i < a.size() ? a[i] : ' ');
    const auto cb = static_cast<unsigned char>(i < b.size() ? b[i] : ' ');
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}

// A letter is A to Z or a to z; digits, punctuation, spaces and codes above 127 are not.
constexpr bool isLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// An unsigned 8-bit working value keeps the low 8 bits of whatever is assigned to it.
constexpr std::uint8_t wrap8(long value) {
  return static_cast<std::uint8_t>(value & 0xFF);
}

// The counter as exactly three digits with leading zeros ("001", "012", "999").
// REQUIRES: 0 <= count <= 999; other values give the last three digits of |count|.
inline std::string formatN03(long count) {
  unsigned long v = static_cast<unsigned long>(count < 0 ? -count : count) % 1000;
  std::string out(3, '0');
  for (int i = 2; i >= 0; --i) {
    out[static_cast<std::size_t>(i)] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  return out;
}

}  // namespace vorka::records
