#include "tps/compression.h"

#include <bit>
#include <cstring>
#include <limits>

#include "tps/corruption.h"

namespace vorka::tps {
namespace {

// Reads one variable-length count at *pos. False when the stream ends inside the count or
// the value does not fit a size_t.
bool getCount(ByteSpan in, std::size_t* pos, std::size_t* value) {
  std::size_t result = 0;
  for (int shift = 0;; shift += 7) {
    if (*pos >= in.size() || shift >= std::numeric_limits<std::size_t>::digits) return false;
    const std::uint8_t byte = in[(*pos)++];
    const std::size_t group = byte & 0x7F;
    if (shift > 0 && (group >> (std::numeric_limits<std::size_t>::digits - shift)) != 0) return false;
    result |= group << shift;
    if ((byte & 0x80) == 0) break;
  }
  *value = result;
  return true;
}

}  // namespace

void putCount(Bytes* out, std::size_t value) {
  while (value >= 0x80) {
    out->push_back(static_cast<std::uint8_t>(value | 0x80));
    value >>= 7;
  }
  out->push_back(static_cast<std::uint8_t>(value));
}

namespace {

// Eight bytes at `p` as a little-endian word (byte k in bits 8k..8k+7).
std::uint64_t loadLittle64(const std::uint8_t* p) {
  std::uint64_t word = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&word, p, sizeof word);
  } else {
    for (int k = 7; k >= 0; --k) word = (word << 8) | p[k];
  }
  return word;
}

constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;

// Bit 7 of byte k is set exactly when byte k of `x` is zero.
std::uint64_t zeroBytes(std::uint64_t x) {
  return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// The first position j in [from, n - 4] at which four equal bytes begin, or n when there is
// none. Eight bytes at a time: bit 7 of byte k of `same` says in[j+k] == in[j+k+1], and three
// such neighbours in a row make a run of four.
std::size_t findRunOfFour(ByteSpan in, std::size_t from) {
  const std::size_t n = in.size();
  const std::uint8_t* data = in.data();
  std::size_t j = from;
  while (j + 9 <= n) {
    const std::uint64_t same = zeroBytes(loadLittle64(data + j) ^ loadLittle64(data + j + 1));
    const std::uint64_t four = same & (same >> 8) & (same >> 16);  // valid for bytes 0..5
    const std::uint64_t hit = four & 0x0000808080808080ull;
    if (hit != 0) return j + static_cast<std::size_t>(std::countr_zero(hit)) / 8;
    j += 6;
  }
  for (; j + 4 <= n; ++j) {
    if (data[j] == data[j + 1] && data[j] == data[j + 2] && data[j] == data[j + 3]) return j;
  }
  return n;
}

// The length of the run of bytes equal to in[i] that starts at i.
std::size_t runLength(ByteSpan in, std::size_t i) {
  const std::size_t n = in.size();
  const std::uint8_t* data = in.data();
  const std::uint64_t pattern = 0x0101010101010101ull * data[i];
  std::size_t end = i + 1;
  while (end + 8 <= n) {
    const std::uint64_t differ = loadLittle64(data + end) ^ pattern;
    if (differ != 0) return end + static_cast<std::size_t>(std::countr_zero(differ)) / 8 - i;
    end += 8;
  }
  while (end < n && data[end] == data[i]) ++end;
  return end - i;
}

void appendBytes(Bytes* out, ByteSpan in, std::size_t from, std::size_t to) {
  out->insert(out->end(), in.begin() + static_cast<std::ptrdiff_t>(from),
              in.begin() + static_cast<std::ptrdiff_t>(to));
}

}  // namespace

// Runs shorter than four stay literal, so the stream's segments start exactly at the runs of four
// or more: each is found with a word-wide scan instead of walking the literals byte by byte. A
// run of four always begins a maximal run, because a scan starts just after the previous run.
bool compress(ByteSpan in, Bytes* out) {
  out->clear();
  const std::size_t n = in.size();
  std::size_t p = 0;
  std::size_t i = findRunOfFour(in, 0);
  if (i == n) return false;
  // Each segment costs at most one byte more than the input it covers.
  out->reserve(n + n / 4 + 16);
  while (i < n) {
    const std::size_t r = runLength(in, i);
    putCount(out, i - p + 1);
    appendBytes(out, in, p, i + 1);
    putCount(out, r - 1);
    p = i + r;
    i = findRunOfFour(in, p);
  }
  putCount(out, n - p);
  appendBytes(out, in, p, n);
  return true;
}

int decompress(ByteSpan in, std::size_t m, Bytes* out) {
  out->clear();
  out->reserve(m);
  std::size_t pos = 0;
  while (true) {
    std::size_t count = 0;
    if (!getCount(in, &pos, &count)) return kRecordAreaMismatch;
    if (count > m - out->size() || count > in.size() - pos) return kRecordAreaMismatch;
    out->insert(out->end(), in.begin() + static_cast<std::ptrdiff_t>(pos),
                in.begin() + static_cast<std::ptrdiff_t>(pos + count));
    pos += count;
    if (out->size() == m) return kNoCorruption;
    if (!getCount(in, &pos, &count)) return kRecordAreaMismatch;
    if (count > m - out->size()) return kRecordAreaMismatch;
    if (count > 0) {
      if (out->empty()) return kRecordAreaMismatch;  // a repeat before any literal byte
      out->insert(out->end(), count, out->back());
    }
    if (out->size() == m) return kNoCorruption;
  }
}

}  // namespace vorka::tps
