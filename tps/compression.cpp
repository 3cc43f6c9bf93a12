#include "tps/compression.h"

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

bool compress(ByteSpan in, Bytes* out) {
  out->clear();
  const std::size_t n = in.size();
  std::size_t p = 0;
  bool gain = false;
  for (std::size_t i = 0; i < n;) {
    std::size_t r = 1;
    while (i + r < n && in[i + r] == in[i]) ++r;
    if (r >= 4) {
      putCount(out, i - p + 1);
      out->insert(out->end(), in.begin() + static_cast<std::ptrdiff_t>(p),
                  in.begin() + static_cast<std::ptrdiff_t>(i + 1));
      putCount(out, r - 1);
      p = i + r;
      gain = true;
    }
    i += r;
  }
  if (!gain) {
    out->clear();
    return false;
  }
  putCount(out, n - p);
  out->insert(out->end(), in.begin() + static_cast<std::ptrdiff_t>(p), in.end());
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
