/*
 * Builds complete TPS files in memory. buildFile sorts the records, packs them into a tree from
 * the leaves up, encodes each page once to learn its size, assigns page numbers, and encodes again
 * with the real child numbers. withPendingLog combines two such files into one whose commit is
 * still waiting in a log. MemoryFile serves bytes like these through the File interface and
 * records writes and syncs in order.
 */
#include "tests/support/tps_builder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/errors.h"
#include "tps/format.h"

namespace vorka::tps::testing {

int MemoryFile::read(std::uint64_t offset, void* data, std::size_t size, std::size_t* done) {
  *done = 0;
  if (readError != 0) return readError;
  // Reading at or past the end succeeds with zero bytes, and returning here keeps the subtraction
  // below from wrapping around.
  if (offset >= bytes.size()) return kOk;
  *done = static_cast<std::size_t>(std::min<std::uint64_t>(size, bytes.size() - offset));
  std::memcpy(data, bytes.data() + offset, *done);
  return kOk;
}

int MemoryFile::write(std::uint64_t offset, const void* data, std::size_t size, std::size_t* done) {
  *done = 0;
  if (writeError != 0) return writeError;
  // A write beyond the end fills the gap with zeros. A write failed by writeError returns earlier
  // and so leaves neither bytes nor an event.
  if (bytes.size() < offset + size) bytes.resize(static_cast<std::size_t>(offset + size));
  std::memcpy(bytes.data() + offset, data, size);
  *done = size;
  events.push_back({Event::kWrite, offset, size});
  return kOk;
}

int MemoryFile::sync() {
  events.push_back({Event::kSync, 0, 0});
  return kOk;
}

int MemoryFile::truncate(std::uint64_t length) {
  // Growing adds zero bytes. No event is recorded, so a test can't see a truncation in `events`.
  bytes.resize(static_cast<std::size_t>(length));
  return kOk;
}

int MemoryFile::length(std::uint64_t* length) {
  *length = bytes.size();
  return kOk;
}

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "tps_builder: %s\n", what);
  std::abort();
}

// A page while its file is being laid out. Children are kept as list indexes because page numbers
// don't exist until all sizes are known; `blocks` is filled by the first encoding.
struct Node {
  Page page;
  std::vector<std::size_t> childNodes;  // indexes into the node list
  int blocks = 0;
};

// Groups `records` (with their child node indexes on a non-leaf level) into pages.
void packLevel(std::vector<Record>& records, std::vector<std::size_t>& children, std::uint8_t level,
               const BuildOptions& options, std::vector<Node>* nodes, std::vector<std::size_t>* levelNodes) {
  const std::size_t perRecord = kEstimatePerRecord + (level > 0 ? kChildEntrySize : 0);
  std::size_t i = 0;
  while (i < records.size()) {
    Node node;
    node.page.level = level;
    std::size_t estimate = kEstimateBase;
    while (i < records.size()) {
      const std::size_t cost = records[i].length() + perRecord;
      // An empty page takes its first record whatever it costs, so an oversized record gets a page
      // of its own and the loop moves on. With maxRecordsPerPage 2, five small records give pages
      // of 2, 2 and 1.
      const bool full =
          !node.page.records.empty() &&
          (estimate + cost > options.maxEstimate ||
           (options.maxRecordsPerPage != 0 && node.page.records.size() >= options.maxRecordsPerPage));
      if (full) break;
      estimate += cost;
      node.page.records.push_back(std::move(records[i]));
      if (level > 0) node.childNodes.push_back(children[i]);
      ++i;
    }
    node.page.sizeEstimate = static_cast<std::uint32_t>(estimate);
    // Taken before the push, the list's size is the index the new node will get.
    levelNodes->push_back(nodes->size());
    nodes->push_back(std::move(node));
  }
}

}  // namespace

BuiltFile buildFile(std::vector<Record> records, const BuildOptions& options) {
  std::sort(records.begin(), records.end(),
            [](const Record& a, const Record& b) { return compareKeys(a.key(), b.key()) < 0; });
  // Added after sorting, the empty record leads the leftmost leaf. It also guarantees one leaf,
  // and so a root, when `records` is empty.
  records.insert(records.begin(), Record{});

  std::vector<Node> nodes;
  std::vector<std::size_t> level;
  std::vector<std::size_t> noChildren;
  packLevel(records, noChildren, 0, options, &nodes, &level);
  // Each pass makes one separator per page below, with that page's first key, until a single page
  // is left: three leaves at two records per page give two pages, then the root. The limits must
  // let pages hold at least two separators, or a level would never get smaller.
  for (std::uint8_t depth = 1; level.size() > 1; ++depth) {
    std::vector<Record> separators;
    std::vector<std::size_t> children;
    for (std::size_t index : level) {
      const Record& first = nodes[index].page.records.front();
      separators.push_back(makeRecord(first.key()));
      children.push_back(index);
    }
    level.clear();
    packLevel(separators, children, depth, options, &nodes, &level);
  }

  // Classes first (child numbers do not change a page's size), then slots region by region.
  EncodedPage encoded;
  for (Node& node : nodes) {
    // Zeros stand in for the child numbers so that the page is encoded with its full count of
    // children.
    node.page.children.assign(node.childNodes.size(), 0);
    if (encodePage(node.page, &encoded) != 0) fail("a page cannot be encoded");
    node.blocks = encoded.blocks;
  }
  BuiltFile built;
  Header& header = built.header;
  std::uint32_t cursor = 0;
  for (int c = 1; c <= kMaxClass; ++c) {
    // Numbers advance by a page's block count. Two one-block pages and one two-block page get 0, 1
    // and 2, giving region 1 the range 0 to 2 and region 2 the range 2 to 4, ends excluded. A
    // class without pages gets an empty region.
    header.regionStart[c] = cursor;
    for (Node& node : nodes) {
      if (node.blocks != c) continue;
      node.page.number = cursor;
      cursor += static_cast<std::uint32_t>(c);
    }
    header.regionEnd[c] = cursor;
  }
  header.changes = 1;
  header.lastNumber = options.lastNumber;
  // Packing stops at a level of one page, so the last node is the root.
  header.root = static_cast<std::uint32_t>(nodes.back().page.number);
  header.logStart = header.logEnd = static_cast<std::uint32_t>(endOfData(header));

  built.bytes = serializeHeader(header);
  built.bytes.resize(header.logEnd, 0);
  for (Node& node : nodes) {
    for (std::size_t i = 0; i < node.childNodes.size(); ++i) {
      node.page.children[i] = nodes[node.childNodes[i]].page.number;
    }
    // The first image held zeros for the children, so the page is encoded again now that their
    // numbers are filled in.
    if (encodePage(node.page, &encoded) != 0) fail("a page cannot be encoded");
    const auto number = static_cast<std::uint32_t>(node.page.number);
    std::copy(encoded.image.begin(), encoded.image.end(),
              built.bytes.begin() + static_cast<std::ptrdiff_t>(pageOffset(number)));
    built.pages.push_back({number, node.page.level, encoded.blocks, node.page.records.size(),
                           encoded.storedSize, encoded.fullSize});
  }
  return built;
}

Bytes withPendingLog(const BuiltFile& oldFile, const BuiltFile& newFile, bool cutShort) {
  const std::uint64_t oldEnd = endOfData(oldFile.header);
  const std::uint64_t newEnd = endOfData(newFile.header);
  // Starting the log past both ends keeps it clear of the old pages and of the new pages written
  // in place.
  const std::uint64_t logStart = std::max(oldEnd, newEnd);
  Bytes file = oldFile.bytes;
  file.resize(static_cast<std::size_t>(logStart), 0);
  Bytes log;
  for (const BuiltPage& page : newFile.pages) {
    const std::uint64_t offset = pageOffset(page.number);
    const std::size_t size = static_cast<std::size_t>(page.blocks) * kBlockSize;
    const auto from = newFile.bytes.begin() + static_cast<std::ptrdiff_t>(offset);
    // The old tree has no page out here, so writing in place doesn't disturb the old state. A
    // changed page below the old end goes to the log instead, and an identical one is skipped.
    if (offset >= oldEnd) {
      std::copy(from, from + static_cast<std::ptrdiff_t>(size),
                file.begin() + static_cast<std::ptrdiff_t>(offset));
    } else if (!std::equal(from, from + static_cast<std::ptrdiff_t>(size),
                           oldFile.bytes.begin() + static_cast<std::ptrdiff_t>(offset))) {
      log.insert(log.end(), from, from + static_cast<std::ptrdiff_t>(size));
    }
  }
  Header copy = newFile.header;
  // Counts on from the old file: buildFile sets changes to 1, so the copy for a freshly built pair
  // carries 2.
  copy.changes = oldFile.header.changes + 1;
  copy.logStart = static_cast<std::uint32_t>(logStart);
  // The log's end includes the header copy itself, which is appended after the logged pages.
  copy.logEnd = static_cast<std::uint32_t>(logStart + log.size() + kHeaderSize);
  const Bytes copyImage = serializeHeader(copy);
  log.insert(log.end(), copyImage.begin(), copyImage.end());
  file.insert(file.end(), log.begin(), log.end());

  // The header at offset 0 keeps the old root, regions and change count, and only its log bounds
  // are new. It therefore still describes the old tree while pointing to the log.
  Header h0 = oldFile.header;
  h0.logStart = copy.logStart;
  h0.logEnd = copy.logEnd;
  patchHeader(file, h0);
  // Both headers were given the full logEnd before the cut, so the file now ends one block short
  // of it.
  if (cutShort) file.resize(file.size() - kBlockSize);
  return file;
}

// `offset` counts from the start of the file, not of a page, and isn't checked against the file's
// size.
void patchLittle16(Bytes& file, std::uint64_t offset, std::uint16_t value) {
  putLittle16(file.data() + offset, value);
}

void patchLittle32(Bytes& file, std::uint64_t offset, std::uint32_t value) {
  putLittle32(file.data() + offset, value);
}

void patchHeader(Bytes& file, const Header& header) {
  const Bytes image = serializeHeader(header);
  // Overwrites only the leading bytes, so `file` must already be at least as long as a header
  // image.
  std::copy(image.begin(), image.end(), file.begin());
}

}  // namespace vorka::tps::testing
