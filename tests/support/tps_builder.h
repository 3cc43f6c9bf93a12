// TEST-ONLY builders of TPS files laid out by the format's rules, and an in-memory File to open
// them with. Used for fixtures, fuzz seeds and benchmarks until the driver writes files itself.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/file_system.h"
#include "tps/header.h"
#include "tps/page.h"
#include "tps/record.h"

namespace vorka::tps::testing {

// A File over a byte vector. Reads past the end are short; writes extend the vector. Every
// write and force is recorded in `events` so a test can check their order.
class MemoryFile : public platform::File {
 public:
  struct Event {
    enum Kind { kWrite, kSync } kind;
    std::uint64_t offset = 0;
    std::size_t size = 0;
  };

  MemoryFile() = default;
  explicit MemoryFile(Bytes contents) : bytes(std::move(contents)) {}

  [[nodiscard]] int read(std::uint64_t offset, void* data, std::size_t size, std::size_t* done) override;
  [[nodiscard]] int write(std::uint64_t offset, const void* data, std::size_t size,
                          std::size_t* done) override;
  [[nodiscard]] int sync() override;
  [[nodiscard]] int truncate(std::uint64_t length) override;
  [[nodiscard]] int length(std::uint64_t* length) override;
  [[nodiscard]] int lock(std::uint64_t, std::uint64_t) override { return 0; }
  [[nodiscard]] int unlock(std::uint64_t, std::uint64_t) override { return 0; }

  Bytes bytes;
  std::vector<Event> events;
  int readError = 0;   // non-zero: every read fails with this code
  int writeError = 0;  // non-zero: every write fails with this code
};

struct BuildOptions {
  bool compress = true;  // keep a compressed area where it saves a block, as a writer does
  // A page is closed when one more record would raise its size estimate above this, or when
  // it holds maxRecordsPerPage records (0: no limit). Small values force deep trees.
  std::size_t maxEstimate = 4096;
  std::size_t maxRecordsPerPage = 0;
  std::uint32_t lastNumber = 0;  // the header's LastNumber
};

struct BuiltPage {
  std::uint32_t number = 0;
  std::uint8_t level = 0;
  int blocks = 0;
  std::size_t recordCount = 0;
  std::uint16_t storedSize = 0;
  std::uint16_t fullSize = 0;
};

struct BuiltFile {
  Bytes bytes;  // the whole file: header, regions, pages; LogStart = LogEnd = end of data
  Header header;
  std::vector<BuiltPage> pages;  // leaves first, then each level up; the root is last
};

// Lays out a file whose tree holds the empty record and `records` (sorted here; keys must be
// distinct), packed into leaves and as many levels of separators as they need; each page gets
// a slot in the region of its class, regions in class order without gaps.
BuiltFile buildFile(std::vector<Record> records, const BuildOptions& options = {});

// The state of `oldFile` with a pending commit towards `newFile`, as a writer leaves it after
// writing the log and the header at offset 0 (just before copying): the pages of `newFile`
// that differ from `oldFile` and lie below the old end of data are logged, the others are
// written in place, the header copy ends the log. With `cutShort` the file ends inside the
// header copy, as after a crash while the log was being written.
Bytes withPendingLog(const BuiltFile& oldFile, const BuiltFile& newFile, bool cutShort);

// Patches a little-endian field of a page in `file`.
void patchLittle16(Bytes& file, std::uint64_t offset, std::uint16_t value);
void patchLittle32(Bytes& file, std::uint64_t offset, std::uint32_t value);
// Rewrites the header of `file` from `header`.
void patchHeader(Bytes& file, const Header& header);

}  // namespace vorka::tps::testing
