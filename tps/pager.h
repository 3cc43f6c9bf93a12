// The reading side of a TPS file: the header check at open, recovery of a pending commit log,
// pages read through the cache with every structural check, and the tree searches.
//
// Results: an int code, 0 for success; kFileSystemError (90) for a corruption, whose status
// the pager keeps (corruptionStatus()) and which makes every later call fail with 90 at once;
// kInvalidDataFile (36) from open() for a file that is not a TPS file. "None" is not an error:
// a search that finds nothing returns 0 with an empty optional.
//
// Structural checks made while descending: a child's Level is its parent's Level minus one
// (kChildLevelMismatch), a child's first key equals its separator (kSeparatorMismatch), and a
// child's keys lie below the parent's next separator (kKeyOutOfOrder). With strictly falling
// levels no descent can loop; walkTree() also refuses a page reached twice (kPageReachedTwice).
//
// Commit log, when LogStart != LogEnd at open. The log is scanned from LogStart: each copy's
// first six bytes give its target offset and size. A read of fewer than 512 bytes, a copy that
// does not lie wholly in the file, a size of 0 or above 15104, or a scan that steps past
// LogEnd makes the log INCOMPLETE: the old state holds (the header at offset 0 is only pointed
// at a log once the log is whole, so a log cut short was never copied over the old pages), and
// no scan can run on forever. A log that was scanned to LogEnd but does not end in a valid
// header copy, that begins inside the new state's data, or one of whose page copies is aimed
// off a block boundary, into the header, past the new state's end of data, or onto a slot
// whose class differs from the copy's size, is REFUSED: open fails with 90 and status kLogOutsideFile. Such a
// log was finished by its writer, who may have begun copying it, so the old state cannot be trusted, and
// applying it would write over the header or outside the data. A complete log is applied unless the new state
// (read through the log) holds the transaction marker (key FF): then it counts as incomplete.
//   With write access: a complete log is copied to its targets, the copies forced to disk,
//   then the header copy written at 0 with LogStart = LogEnd = its end of data and Changes + 1,
//   and forced; an incomplete log is discarded by writing the old header the same way.
//   Without write access nothing is written: a complete log is read through (pages are read
//   from their copies in the log and its header is used); an incomplete one is ignored.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_set>

#include "platform/file_system.h"
#include "tps/header.h"
#include "tps/page.h"
#include "tps/page_cache.h"
#include "tps/record.h"

namespace vorka::tps {

class Pager {
 public:
  // `file` must outlive the pager. `writeAccess` allows recovery to change the file.
  Pager(platform::File& file, bool writeAccess);
  ~Pager();
  Pager(const Pager&) = delete;
  Pager& operator=(const Pager&) = delete;

  // Reads and checks the header and recovers a pending log (see above). Returns 0,
  // kInvalidDataFile (36), kFileSystemError (90) with a status, or a code of a failed write or
  // force during recovery. Call once, before anything else.
  [[nodiscard]] int open();

  // True for a file of length 0: no header on disk and no tree.
  [[nodiscard]] bool isNew() const { return isNew_; }
  // True when the file has a tree (Changes != 0); without one every search finds nothing.
  [[nodiscard]] bool hasTree() const { return header_.changes != 0; }
  // The header in force (the new one after a complete log).
  [[nodiscard]] const Header& header() const { return header_; }
  // What open() did with a pending log.
  enum class Recovery { kNone, kApplied, kDiscarded, kReadThrough, kIgnored };
  [[nodiscard]] Recovery recovery() const { return recovery_; }

  // 0 while the file is sound; the status of the first corruption found otherwise.
  [[nodiscard]] int corruptionStatus() const { return status_; }

  // Reads page `number` through the cache with the checks of decodePage (and 1735 for a
  // number in no region, 2172 for a short read, 2277 for a failed read).
  [[nodiscard]] int readPage(std::uint32_t number, std::shared_ptr<const Page>* page);

  // The record whose key equals `key`.
  [[nodiscard]] int find(ByteSpan key, std::optional<Record>* record);
  // The first record whose key is greater than `key`. Never the empty record.
  [[nodiscard]] int nextAfter(ByteSpan key, std::optional<Record>* record);
  // The last record whose key is less than `key`. Never the empty record.
  [[nodiscard]] int previousBefore(ByteSpan key, std::optional<Record>* record);

  // Visits every page of the tree once, depth first from the root, and every leaf record in
  // key order (the empty record included), with all descent checks and kPageReachedTwice.
  // `visit` returning non-zero stops the walk with that code.
  [[nodiscard]] int walkTree(const std::function<int(const Record&)>& visit);

  // Empties the page cache (for instance after another process committed).
  void dropCache();
  [[nodiscard]] const PageCache& cache() const { return cache_; }

 private:
  struct Path;
  [[nodiscard]] int corrupt(int status);
  [[nodiscard]] int readExact(std::uint64_t offset, std::size_t size, Bytes* out);
  [[nodiscard]] int recover();
  [[nodiscard]] int descend(ByteSpan key, bool strict, Path* path);
  [[nodiscard]] int stepDown(Path* path, std::size_t index);
  [[nodiscard]] int checkChild(const Page& parent, std::size_t index, const Page& child,
                               const Record* upperBound) const;
  [[nodiscard]] int walkPage(std::uint32_t number, const Page* parent, std::size_t index,
                             const Record* upperBound, std::unordered_set<std::uint32_t>* seen,
                             const std::function<int(const Record&)>& visit);

  platform::File& file_;
  bool writeAccess_;
  bool isNew_ = false;
  int status_ = 0;
  Header header_;
  Recovery recovery_ = Recovery::kNone;
  PageCache cache_;
  // Read-through of a complete log without write access: target offset -> offset of its copy.
  std::map<std::uint64_t, std::uint64_t> logCopies_;
  // The checked path of the last nextAfter, which answers the next one while it can.
  std::unique_ptr<Path> hint_;
};

}  // namespace vorka::tps
