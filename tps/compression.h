// Run-length compression of a page's record area, with variable-length counts (7 bits per
// byte, lowest group first, bit 7 set on every byte but the last).
//
// Stream: segments of (literal count, literal bytes, repeat count), then a final
// (literal count, literal bytes); a repeat count repeats the last literal byte that many more
// times. Only runs of four or more equal bytes are turned into repeats.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tps/record.h"

namespace vorka::tps {

// Appends the variable-length form of `value` to *out.
void putCount(Bytes* out, std::size_t value);

// The most bytes that compressTo can write for an input of `size` bytes.
[[nodiscard]] std::size_t compressedBound(std::size_t size);

// Compresses `input` into the compressedBound(input.size()) bytes at `out` and returns the
// stream's length; 0 ("no gain", nothing written) when the input holds no run of four or more
// equal bytes.
[[nodiscard]] std::size_t compressTo(ByteSpan input, std::uint8_t* out);

// Compresses `input` into *out (replaced). Returns false ("no gain", *out left empty) when the
// input holds no run of four or more equal bytes; the area is then stored uncompressed.
[[nodiscard]] bool compress(ByteSpan input, Bytes* out);

// Decompresses `input` into exactly `outputLength` bytes in *out. Returns 0, or
// kRecordAreaMismatch (1602) when the stream would produce more than `outputLength` bytes,
// ends before producing them, repeats before any literal byte, or holds a count that does not
// fit in a size. Bytes after the point where `outputLength` bytes were produced are not read.
// Never allocates more than `outputLength` bytes.
[[nodiscard]] int decompress(ByteSpan input, std::size_t outputLength, Bytes* out);

}  // namespace vorka::tps
