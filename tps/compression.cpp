#include "tps/compression.h"

#include <bit>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// none. Sixteen positions at a time where the processor compares 16 bytes at once (bit k of
// `same` says in[j+k] == in[j+k+1], and three such neighbours in a row make a run of four, so
// 14 positions are decided per step), then eight bytes at a time, then byte by byte.
std::size_t findRunOfFour(const std::uint8_t* data, std::size_t n, std::size_t from) {
  std::size_t j = from;
#if defined(__SSE2__)
  while (j + 17 <= n) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + j));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + j + 1));
    const auto same = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, next)));
    const std::uint32_t hit = same & (same >> 1) & (same >> 2) & 0x3FFFu;  // valid for positions 0..13
    if (hit != 0) return j + static_cast<std::size_t>(std::countr_zero(hit));
    j += 14;
  }
#endif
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

// The length of the run of bytes equal to data[i] that starts at i.
std::size_t runLength(const std::uint8_t* data, std::size_t n, std::size_t i) {
  std::size_t end = i + 1;
#if defined(__SSE2__)
  const __m128i wide = _mm_set1_epi8(static_cast<char>(data[i]));
  while (end + 16 <= n) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + end));
    const auto equal = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, wide)));
    if (equal != 0xFFFFu) return end + static_cast<std::size_t>(std::countr_one(equal)) - i;
    end += 16;
  }
#endif
  const std::uint64_t pattern = 0x0101010101010101ull * data[i];
  while (end + 8 <= n) {
    const std::uint64_t differ = loadLittle64(data + end) ^ pattern;
    if (differ != 0) return end + static_cast<std::size_t>(std::countr_zero(differ)) / 8 - i;
    end += 8;
  }
  while (end < n && data[end] == data[i]) ++end;
  return end - i;
}

// The variable-length form of `value` at `out`; returns the position after it.
std::uint8_t* writeCount(std::uint8_t* out, std::size_t value) {
  while (value >= 0x80) {
    *out++ = static_cast<std::uint8_t>(value | 0x80);
    value >>= 7;
  }
  *out++ = static_cast<std::uint8_t>(value);
  return out;
}

}  // namespace

// A segment of literal count L and run length r (r >= 4) covers L - 1 + r input bytes and costs
// count(L) + L + count(r - 1) bytes: at most count(L) - 2 more than it covers, and there are at
// most size / 4 segments; the final literal adds its count.
std::size_t compressedBound(std::size_t size) {
  std::size_t width = 1;
  for (std::size_t value = size; value >= 0x80; value >>= 7) ++width;
  return size + (size / 4) * (width > 2 ? width - 2 : 0) + width;
}

// Runs shorter than four stay literal, so the stream's segments start exactly at the runs of four
// or more: each is found with a wide scan instead of walking the literals byte by byte. A run of
// four always begins a maximal run, because a scan starts just after the previous run.
std::size_t compressTo(ByteSpan in, std::uint8_t* out) {
  const std::size_t n = in.size();
  const std::uint8_t* data = in.data();
  std::size_t i = findRunOfFour(data, n, 0);
  if (i == n) return 0;
  std::uint8_t* cursor = out;
  std::size_t p = 0;
  while (i < n) {
    const std::size_t r = runLength(data, n, i);
    cursor = writeCount(cursor, i - p + 1);
    std::memcpy(cursor, data + p, i + 1 - p);
    cursor += i + 1 - p;
    cursor = writeCount(cursor, r - 1);
    p = i + r;
    i = findRunOfFour(data, n, p);
  }
  cursor = writeCount(cursor, n - p);
  if (n > p) std::memcpy(cursor, data + p, n - p);
  cursor += n - p;
  return static_cast<std::size_t>(cursor - out);
}

bool compress(ByteSpan in, Bytes* out) {
  out->resize(compressedBound(in.size()));
  out->resize(compressTo(in, out->data()));
  return !out->empty();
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
