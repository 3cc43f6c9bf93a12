/*
 * Checks a TPS file against its own rules and reports each departure as a line of text, or pulls
 * one table's records out of a damaged file. A check runs in fixed order: header, page regions,
 * page slots, tree walk, then the records of each table, and every stage relies on what the ones
 * before it stored in the shared object. A salvage uses the same page reading but skips the tree
 * and takes records straight from the leaf pages that decode. Return codes speak of reading the
 * file; faults in its content go to the list of lines.
 */
#include "tps/checker.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>

#include "platform/errors.h"
#include "tps/collation.h"
#include "tps/corruption.h"
#include "tps/declaration.h"
#include "tps/format.h"
#include "tps/header.h"
#include "tps/keys.h"
#include "tps/page.h"
#include "tps/table_records.h"

namespace vorka::tps {
namespace {

// Two upper-case digits per byte, so the bytes 00 2A give "002A". The four-character buffer holds
// both digits and the terminating NUL.
std::string hex(ByteSpan bytes) {
  std::string text;
  char digits[4];
  for (std::uint8_t b : bytes) {
    std::snprintf(digits, sizeof digits, "%02X", b);
    text += digits;
  }
  return text.empty() ? "(empty)" : text;
}

std::string pageName(std::uint32_t number) {
  return "page " + std::to_string(number) + " (offset " + std::to_string(pageOffset(number)) + ")";
}

// What is known of one page slot. A non-zero blocks says that the slot lies within the file and a
// read was tried; decoded stays false when that read was short or the page was refused. The tree
// walk uses the difference to avoid reporting a bad page a second time.
struct Slot {
  int blocks = 0;
  bool decoded = false;
  bool reached = false;
  Page page;
};

// The leaf records of one table, sorted by kind before anything is judged. The pointers lead into
// pages owned by the checker's slots, so this must not outlive them. A state is created by
// whichever comes first, a name record or another record of the table; name stays unset if no
// usable name record turns up.
struct TableState {
  std::optional<std::string> name;
  std::map<std::uint16_t, const Record*> definitionBlocks;
  std::map<std::uint8_t, const Record*> statistics;
  const Record* collation = nullptr;
  std::vector<const Record*> data;
  std::map<std::uint8_t, std::vector<const Record*>> entries;
  std::vector<const Record*> memos;
};

// Meant for a single run or salvage per object: stop_, slots_ and leafRecords_ build up and are
// not reset between calls.
class Checker {
 public:
  Checker(platform::File& file, const CheckOptions& options, std::vector<std::string>* out)
      : file_(file), options_(options), out_(out) {}

  // A non-zero result means that reading failed. When stop_ is set the result is still kOk,
  // because the reason, if there is one to tell, is already among the reported lines. With Changes
  // at 0 there is no tree, so the walk and the record checks are left out.
  int run() {
    if (const int rc = readPages(); rc != kOk || stop_) return rc;
    if (header_.changes == 0) return kOk;
    walkTree();
    checkRecords();
    return kOk;
  }

  // The records of `tableName` in the slots that decode (see salvageTable).
  int salvage(std::string_view tableName, SalvagedTable* out) {
    salvaging_ = true;
    if (const int rc = readPages(); rc != kOk || stop_) return rc;
    const Bytes nameKey = tableNameKey(tableName);
    std::map<std::uint32_t, const Record*> data;
    // Two passes over the slots are needed because they are visited in page order, and a table's
    // data may lie in pages before the one that holds its name. The first pass turns the name into
    // a table number, the second collects by that number; without a name the second is not run.
    for (const bool findName : {true, false}) {
      for (const auto& [number, slot] : slots_) {
        if (!slot.decoded || slot.page.level != 0) continue;
        for (const Record& r : slot.page.records) {
          const ByteSpan key = r.key();
          if (findName) {
            // The first matching name record wins. The four-iterator std::equal also compares
            // lengths, so a name that merely begins with the wanted one does not match.
            if (!out->found && r.data().size() == 4 &&
                std::equal(key.begin(), key.end(), nameKey.begin(), nameKey.end())) {
              out->found = true;
              out->table = getBig32(r.data());
            }
          } else if (key.size() >= kTablePrefixLength && getBig32(key.first(4)) == out->table) {
            Statistics statistics;
            if (key[4] == kDataKind && key.size() == kDataKeyLength) {
              // emplace keeps the first record met for a number, so a duplicate in a later page is
              // ignored. The map also puts the result in record number order, whatever the order
              // of the pages.
              data.emplace(getBig32(key.subspan(kTablePrefixLength, 4)), &r);
            } else if (key[4] == kStatisticsKind && key.size() == kStatisticsKeyLength &&
                       key[5] == kStatisticsOfData && r.data().size() == kStatisticsDataSize &&
                       decodeStatistics(r.data(), &statistics)) {
              out->counted = statistics.count;
            }
          }
        }
      }
      if (!out->found) break;
    }
    out->data.reserve(data.size());
    // The bytes are copied because the records belong to slots_, which ends with this object.
    for (const auto& [number, record] : data)
      out->data.push_back({number, Bytes(record->data().begin(), record->data().end())});
    return kOk;
  }

 private:
  void report(std::string line) { out_->push_back(std::move(line)); }

  // The header, the regions and every slot of them; stop_ when the regions cannot be walked.
  int readPages() {
    if (const int rc = file_.length(&length_)) return rc;
    if (const int rc = checkHeader()) return rc;
    if (stop_) return kOk;
    checkRegions();
    if (stop_) return kOk;
    return readSlots();
  }

  int checkHeader() {
    if (length_ == 0) {  // a new file: no header and no tree until its first commit
      stop_ = true;
      return kOk;
    }
    if (length_ < kHeaderSize) {
      report("header: the file is " + std::to_string(length_) +
             " bytes long, shorter than a 512-byte header");
      stop_ = true;
      return kOk;
    }
    Bytes image(kHeaderSize);
    std::size_t done = 0;
    if (const int rc = file_.read(0, image.data(), image.size(), &done)) return rc;
    // Only the bytes really read are handed over, so the zeros the buffer was filled with are
    // never parsed as header content. The field checks below do not set stop_: a wrong reserved
    // field is reported and the check goes on.
    if (parseHeader(ByteSpan(image).first(done), &header_) != kOk) {
      report("header: bytes 14 to 17 are not the magic \"tOpS\"");
      stop_ = true;
      return kOk;
    }
    const ByteSpan h(image);
    if (getLittle32(h.subspan(kHeaderOffsetField)) != 0) report("header: its own offset field is not 0");
    if (getLittle16(h.subspan(kHeaderSizeField)) != kHeaderSize) report("header: its size field is not 512");
    if (getLittle16(h.subspan(kReservedOffset)) != 0)
      report("header: the reserved bytes 18 and 19 are not 0");
    if (header_.lastNumber > kMaxNumber) {
      report("header: LastNumber " + std::to_string(header_.lastNumber) + " is above FDFFFFFF");
    }
    return kOk;
  }

  // Region c holds pages of c blocks each, from block RegionStart[c] up to but not including
  // RegionEnd[c]. The faults found by the loop are all reported first; then any one of them ends
  // the run, since the end of data and the slot positions are worked out from these numbers.
  void checkRegions() {
    const auto& start = header_.regionStart;
    const auto& end = header_.regionEnd;
    bool sound = true;
    auto bad = [&](std::string line) {
      report("regions: " + std::move(line));
      sound = false;
    };
    if (start[0] != 0 || end[0] != 0) bad("entry 0 of RegionStart or RegionEnd is not 0");
    if (start[1] != 0) bad("RegionStart[1] is " + std::to_string(start[1]) + ", not 0");
    for (int c = 1; c <= kMaxClass; ++c) {
      const std::string name = "class " + std::to_string(c);
      if (end[c] < start[c]) {
        bad(name + " ends at " + std::to_string(end[c]) + " before it starts at " + std::to_string(start[c]));
        // The tests below subtract the start from the end, which means nothing when the end is the
        // smaller.
        continue;
      }
      if ((end[c] - start[c]) % static_cast<std::uint32_t>(c) != 0) {
        bad(name + " holds " + std::to_string(end[c] - start[c]) + " blocks, not a multiple of " +
            std::to_string(c));
      }
      // A gap below a region is allowed while it is too small for one of that region's pages. If
      // class 2 ends at block 5, class 3 may start at 7 (gap 2) but not at 8 (gap 3). The overlap
      // test comes first so that the gap is never computed from a start below the previous end.
      if (c > 1) {
        if (start[c] < end[c - 1]) {
          bad(name + " starts at " + std::to_string(start[c]) + ", inside class " + std::to_string(c - 1) +
              " (which ends at " + std::to_string(end[c - 1]) + ")");
        } else if (start[c] == end[c]) {
          if (start[c] != end[c - 1]) {
            bad("empty " + name + " sits at " + std::to_string(start[c]) + ", not at the end of class " +
                std::to_string(c - 1) + " (" + std::to_string(end[c - 1]) + ")");
          }
        } else if (start[c] - end[c - 1] >= static_cast<std::uint32_t>(c)) {
          bad(name + " has a gap of " + std::to_string(start[c] - end[c - 1]) +
              " blocks below it, room for one of its pages");
        }
      }
    }
    if (!sound) {
      stop_ = true;  // slots cannot be told apart in regions that overlap or are misaligned
      return;
    }
    const std::uint64_t eod = endOfData(header_);
    // An empty log has equal start and end, and both must then sit at the end of data. A pending
    // log is reported as such, without a second line about its position.
    if (header_.logStart != header_.logEnd) {
      report("header: a commit log is pending (LogStart " + std::to_string(header_.logStart) + ", LogEnd " +
             std::to_string(header_.logEnd) + ")");
    } else if (header_.logStart != eod) {
      report("header: LogStart and LogEnd are " + std::to_string(header_.logStart) +
             ", not the end of data " + std::to_string(eod));
    }
    if (length_ < eod) {
      report("file: " + std::to_string(length_) + " bytes long, shorter than its end of data " +
             std::to_string(eod));
    } else if (options_.closed && length_ != eod) {
      report("file: " + std::to_string(length_) + " bytes long, not cut at its end of data " +
             std::to_string(eod));
    }
    // This does not stop the run: the pages are still read and checked one by one, but run() then
    // returns before the tree walk. The opposite case below does stop, as there is no page to
    // read.
    if (header_.changes == 0 && eod != kHeaderSize) {
      report("header: Changes is 0 (no tree) but the regions hold pages");
    }
    if (header_.changes != 0 && eod == kHeaderSize) {
      report("header: Changes is " + std::to_string(header_.changes) + " but the regions hold no page");
      stop_ = true;
    }
  }

  int readSlots() {
    Bytes image;
    EncodedPage encoded;
    for (int c = 1; c <= kMaxClass; ++c) {
      for (std::uint32_t n = header_.regionStart[c]; n < header_.regionEnd[c];
           n += static_cast<std::uint32_t>(c)) {
        const std::size_t size = static_cast<std::size_t>(c) * kBlockSize;
        if (pageOffset(n) + size > length_) {
          // Nothing lies past the end of the file. One line for the rest of the region: a damaged
          // header may stretch it over billions of blocks beyond a short file.
          const std::uint32_t left = (header_.regionEnd[c] - n) / static_cast<std::uint32_t>(c);
          // With a class 2 region from 10 to 20 and slot 14 the first past the end, left is (20 -
          // 14) / 2 = 3, so the line names page 14 and the 2 slots after it. The break leaves this
          // region only; the following classes still get their own look.
          report(
              pageName(n) + ": class " + std::to_string(c) + " slot runs past the end of the file" +
              (left > 1 ? ", as do the " + std::to_string(left - 1) + " slots after it in its region" : ""));
          break;
        }
        // The entry is made and given its block count before the read, so a slot that then fails
        // to read or decode stays known. Without it the tree walk would call that page missing as
        // well as damaged.
        Slot& slot = slots_[n];
        slot.blocks = c;
        image.assign(size, 0);
        std::size_t done = 0;
        if (const int rc = file_.read(pageOffset(n), image.data(), size, &done)) return rc;
        if (done != size) {
          report(pageName(n) + ": class " + std::to_string(c) + " slot could not be read whole");
          continue;
        }
        if (const int status = decodePage(image, c, n, &slot.page)) {
          report(pageName(n) + ": " + std::string(corruptionDescription(status)) + " (status " +
                 std::to_string(status) + ")");
          continue;
        }
        slot.decoded = true;
        if (!salvaging_) checkImage(n, image, slot.page, &encoded);
      }
    }
    return kOk;
  }

  // The image must be exactly what encoding its decoded page gives.
  void checkImage(std::uint32_t n, const Bytes& image, Page& page, EncodedPage* encoded) {
    const ByteSpan img(image);
    const std::string name = pageName(n);
    if (getLittle32(img.subspan(kPageOffsetField)) != pageOffset(n)) {
      report(name + ": its own offset field is " +
             std::to_string(getLittle32(img.subspan(kPageOffsetField))));
    }
    const std::uint16_t storedEstimate = getLittle16(img.subspan(kSizeEstimateOffset));
    // The stored estimate is judged here on its own and then written into the re-encoded image
    // below. A wrong estimate therefore gives one line and does not show up again as a differing
    // byte.
    const std::size_t estimate = computeSizeEstimate(page);
    if (storedEstimate != estimate) {
      report(name + ": SizeEstimate " + std::to_string(storedEstimate) + ", its records give " +
             std::to_string(estimate));
    }
    page.sizeEstimate = static_cast<std::uint32_t>(estimate);
    if (const int status = encodePage(page, encoded)) {
      report(name + ": its records cannot be encoded: " + std::string(corruptionDescription(status)));
      return;
    }
    setImageOffset(encoded->image, n);
    putLittle16(encoded->image.data() + kSizeEstimateOffset, storedEstimate);
    if (encoded->image == image) return;
    const std::uint16_t stored = getLittle16(img.subspan(kStoredSizeOffset));
    const std::uint16_t full = getLittle16(img.subspan(kFullSizeOffset));
    // The images differ at this point, and the broadest difference is named first: block count,
    // then the two sizes, then the first differing byte. The byte comparison relies on the block
    // counts being equal, as it walks both images side by side.
    if (encoded->blocks != static_cast<int>(image.size() / kBlockSize)) {
      report(name + ": stored in " + std::to_string(image.size() / kBlockSize) + " blocks, encoding needs " +
             std::to_string(encoded->blocks));
    } else if (stored != encoded->storedSize || full != encoded->fullSize) {
      report(name + ": StoredSize " + std::to_string(stored) + " and FullSize " + std::to_string(full) +
             ", encoding gives " + std::to_string(encoded->storedSize) + " and " +
             std::to_string(encoded->fullSize) + (encoded->compressed ? " (compressed)" : " (uncompressed)"));
    } else {
      const auto diff = std::mismatch(image.begin(), image.end(), encoded->image.begin());
      const auto at = static_cast<std::size_t>(diff.first - image.begin());
      // Bytes from StoredSize on are filler. With StoredSize 300, a first difference at 310 is a
      // filler fault, while one at 120 lies in the stored page itself.
      report(name + (at >= stored
                         ? ": filler byte at " + std::to_string(at) + " is not B0"
                         : ": byte " + std::to_string(at) + " differs from the encoding of its records"));
    }
  }

  // Why page `number` has no slot read by readSlots.
  std::string missingSlot(std::uint32_t number) const {
    const std::optional<int> c = pageClass(header_, number);
    // A number inside a region is a slot only at a multiple of the class from the region's start.
    // In a class 3 region starting at 7, page 10 is a slot and page 11 is not.
    const bool slotStart = c && (number - header_.regionStart[*c]) % static_cast<std::uint32_t>(*c) == 0;
    return slotStart && pageOffset(number) + static_cast<std::uint64_t>(*c) * kBlockSize > length_
               ? "a slot past the end of the file"
               : "not a page slot of any region";
  }

  // Tree walk from the root: every slot reached once, levels, separators and key ranges.
  void walkTree() {
    struct Bound {
      const Record* separator;  // the child's expected first key, null at the root
      const Record* upper;      // every key of the subtree lies below it; null for none
    };
    // The count test comes first so that the index operator does not add an empty slot for a root
    // that was never read.
    if (!slots_.count(header_.root) || slots_[header_.root].blocks == 0) {
      report("tree: Root " + std::to_string(header_.root) + " is " + missingSlot(header_.root));
      return;
    }
    // Depth-first with an explicit stack; levels fall strictly, so the stack is bounded.
    struct Frame {
      std::uint32_t number;
      int parentLevel;  // -1 at the root
      Bound bound;
    };
    std::vector<Frame> stack{{header_.root, -1, {nullptr, nullptr}}};
    bool first = true;
    while (!stack.empty()) {
      const Frame frame = stack.back();
      stack.pop_back();
      auto it = slots_.find(frame.number);
      if (it == slots_.end() || it->second.blocks == 0) {
        report("tree: child page " + std::to_string(frame.number) + " is " + missingSlot(frame.number));
        continue;
      }
      Slot& slot = it->second;
      if (slot.reached) {
        report("tree: " + pageName(frame.number) + " is reached twice");
        continue;
      }
      // Marked before the decoded test, so an undecodable page, already reported by readSlots, is
      // not also called unreached. Its children cannot be followed, though, and are listed as not
      // reached unless another path leads to them.
      slot.reached = true;
      if (!slot.decoded) continue;
      const Page& page = slot.page;
      const std::string name = pageName(frame.number);
      // A child must be exactly one level below its parent: level 1 under level 2 passes, level 0
      // under level 2 does not. A page that fails is not descended into, which keeps the walk
      // finite even when child numbers are wrong.
      if (frame.parentLevel >= 0 && page.level + 1 != frame.parentLevel) {
        report("tree: " + name + " has level " + std::to_string(page.level) + " under a parent of level " +
               std::to_string(frame.parentLevel));
        continue;
      }
      // Has to come before the key tests, which take the first and last record.
      if (page.records.empty()) {
        report("tree: " + name + " holds no record");
        continue;
      }
      if (frame.bound.separator &&
          compareKeys(page.records.front().key(), frame.bound.separator->key()) != 0) {
        report("tree: " + name + " begins with key " + hex(page.records.front().key()) +
               ", its separator is " + hex(frame.bound.separator->key()));
      }
      if (frame.bound.upper && compareKeys(page.records.back().key(), frame.bound.upper->key()) >= 0) {
        report("tree: " + name + " holds key " + hex(page.records.back().key()) +
               ", not below its parent's next separator " + hex(frame.bound.upper->key()));
      }
      if (page.level == 0) {
        if (first) {
          first = false;
          if (page.records.front().length() != 0) report("tree: the first record is not the empty record");
        }
        for (const Record& r : page.records) leafRecords_.push_back(&r);
        continue;
      }
      for (const Record& r : page.records) {
        if (r.keyLength != r.length()) {
          report("tree: " + name + " holds separator " + hex(r.key()) + " with a data part");
        }
      }
      // Children pushed last-first so that leaves are visited in key order.
      for (std::size_t i = page.records.size(); i-- > 0;) {
        // The child's keys must stay below the next separator in this page; the last child
        // inherits the bound of the page itself. With separators A, F, M and an inherited bound T,
        // the children's bounds are F, M and T.
        const Record* upper = i + 1 < page.records.size() ? &page.records[i + 1] : frame.bound.upper;
        const PageNumber child = page.children[i];
        stack.push_back({static_cast<std::uint32_t>(child), page.level, {&page.records[i], upper}});
      }
    }
    for (const auto& [number, slot] : slots_) {
      if (slot.blocks != 0 && !slot.reached)
        report("tree: " + pageName(number) + " is not reached from the root");
    }
  }

  void numberAtMostLast(std::string_view what, std::uint32_t number) {
    if (number > header_.lastNumber) {
      report("records: " + std::string(what) + " " + std::to_string(number) + " is above LastNumber " +
             std::to_string(header_.lastNumber));
    }
  }

  // Sorts the leaf records into one state per table first and checks the tables afterwards,
  // because counts, names and key entries can be compared only once a table's records are all
  // gathered.
  void checkRecords() {
    std::map<std::uint32_t, TableState> tables;
    bool sawEmpty = false;
    for (const Record* r : leafRecords_) {
      const ByteSpan key = r->key();
      if (key.empty()) {
        if (sawEmpty || r->length() != 0)
          report("records: a record with an empty key other than the empty record");
        sawEmpty = true;
        continue;
      }
      // The special first bytes are tested before the key is read as a table number. Numbers are
      // stored high byte first, and one up to FDFFFFFF cannot begin with FF.
      if (key[0] == kTransactionMarkerKind) {
        report(key.size() == 1 ? "records: a transaction marker (key FF), which this system never writes"
                               : "records: key " + hex(key) + " is of no known kind");
        continue;
      }
      if (key[0] == kTableNameKind) {
        checkTableName(*r, &tables);
        continue;
      }
      if (key.size() < kTablePrefixLength) {
        report("records: key " + hex(key) + " is shorter than a table number and a kind");
        continue;
      }
      const std::uint32_t table = getBig32(key.first(4));
      TableState& state = tables[table];
      const std::uint8_t kind = key[4];
      // Returns true when the length is wrong and has been reported. Callers must ask before they
      // read past the kind byte, and later code counts on it: checkTable takes record numbers and
      // memo indexes from these keys without testing their length again.
      auto wrongLength = [&](std::size_t expected) {
        if (key.size() == expected) return false;
        report("records: key " + hex(key) + " has length " + std::to_string(key.size()) +
               ", its kind needs " + std::to_string(expected));
        return true;
      };
      // Key entries carry the index of their key as the kind, which checkTable uses to look up the
      // declaration.
      if (kind <= kMaxKeyKind) {
        state.entries[kind].push_back(r);
      } else if (kind == kDataKind) {
        if (!wrongLength(kDataKeyLength)) state.data.push_back(r);
      } else if (kind == kStatisticsKind) {
        if (!wrongLength(kStatisticsKeyLength)) state.statistics[key[5]] = r;
      } else if (kind == kDefinitionKind) {
        // The block number is stored low byte first, unlike table and record numbers, so key order
        // is not block order: block 256 (00 01) sorts before block 1 (01 00). The map keyed by
        // number restores the order needed to join the blocks.
        if (!wrongLength(kDefinitionKeyLength)) state.definitionBlocks[getLittle16(key.subspan(5, 2))] = r;
      } else if (kind == kCollationKind) {
        if (!wrongLength(kCollationKeyLength)) {
          if (key[5] != kCollationWhich) {
            report("records: collation key " + hex(key) + " does not end in 01");
          } else {
            state.collation = r;
          }
        }
      } else if (kind == kMemoKind) {
        if (!wrongLength(kMemoKeyLength)) state.memos.push_back(r);
      } else {
        report("records: key " + hex(key) + " is of no known kind");
      }
    }
    for (auto& [table, state] : tables) checkTable(table, state);
  }

  void checkTableName(const Record& r, std::map<std::uint32_t, TableState>* tables) {
    const std::string name(r.key().begin() + 1, r.key().end());
    if (std::any_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
      report("records: table name \"" + name + "\" is not in upper case");
    }
    if (r.data().size() != 4) {
      report("records: table name record \"" + name + "\" has a data part of " +
             std::to_string(r.data().size()) + " bytes, not 4");
      // Without four bytes there is no table number to attach the name to, so the table's other
      // records will be reported as belonging to an unnamed table.
      return;
    }
    const std::uint32_t table = getBig32(r.data());
    if (table > kMaxNumber) report("records: table \"" + name + "\" has number " + std::to_string(table));
    numberAtMostLast("table number", table);
    TableState& state = (*tables)[table];
    if (state.name) {
      report("records: tables \"" + *state.name + "\" and \"" + name + "\" share number " +
             std::to_string(table));
    }
    state.name = name;
  }

  void checkTable(std::uint32_t table, TableState& state) {
    const std::string t = "table " + std::to_string(table);
    if (!state.name) {
      report(t + ": records of a table that no table name record names");
      return;
    }
    const std::string what = t + " (\"" + *state.name + "\")";
    // Definition: blocks 0..n-1, all but the last 512 bytes.
    Bytes stream;
    // Stays true only while the stored definition can be used to judge the data. Once false,
    // record lengths, keys and memos are not compared, as a wrong declaration would give a false
    // line for nearly every record.
    bool definitionSound = !state.definitionBlocks.empty();
    if (state.definitionBlocks.empty()) report(what + ": no definition record");
    std::uint16_t expected = 0;
    for (const auto& [block, record] : state.definitionBlocks) {
      if (block != expected) {
        report(what + ": definition block " + std::to_string(expected) + " is missing");
        definitionSound = false;
        break;
      }
      const std::size_t size = record->data().size();
      // A definition of 1100 bytes is held as 512, 512 and 76. Only the block whose number
      // completes the count may be shorter than 512, and even that one may not be empty.
      const bool last = block + 1u == state.definitionBlocks.size();
      if (size == 0 || size > kDefinitionBlockSize || (!last && size != kDefinitionBlockSize)) {
        report(what + ": definition block " + std::to_string(block) + " holds " + std::to_string(size) +
               " bytes");
        definitionSound = false;
      }
      stream.insert(stream.end(), record->data().begin(), record->data().end());
      ++expected;
    }
    Declaration declaration;
    if (definitionSound) {
      if (parseDefinition(stream, &declaration) != kOk) {
        report(what + ": the definition stream does not parse");
        definitionSound = false;
      } else {
        // Every fault of the stored declaration is reported; one that the reader refuses leaves
        // the table's data unchecked against it.
        for (const DeclarationFault& fault : declarationFaults(declaration)) {
          report(what + ": definition: " + fault.text);
          if (fault.code != kOk) definitionSound = false;
        }
        if (serialiseDefinition(declaration) != stream) {
          report(what + ": the definition stream holds bytes after its last key");
        }
      }
    }
    // Collation.
    Collation collation = systemCollation();
    if (state.collation) {
      if (state.collation->data().size() != kCollationDataSize) {
        report(what + ": collation record of " + std::to_string(state.collation->data().size()) +
               " bytes, not 1153");
      } else {
        (void)decodeCollation(state.collation->data(), &collation);
      }
    }
    // Statistics.
    auto count = [&](std::uint8_t which, const std::string& of) -> std::optional<std::uint32_t> {
      auto it = state.statistics.find(which);
      if (it == state.statistics.end()) {
        report(what + ": no statistics record of " + of);
        return std::nullopt;
      }
      Statistics statistics;
      if (it->second->data().size() != kStatisticsDataSize ||
          !decodeStatistics(it->second->data(), &statistics)) {
        report(what + ": statistics record of " + of + " has " + std::to_string(it->second->data().size()) +
               " data bytes, not 8");
        return std::nullopt;
      }
      return statistics.count;
    };
    if (auto n = count(kStatisticsOfData, "the data"); n && *n != state.data.size()) {
      report(what + ": the data statistics count " + std::to_string(*n) + ", the table holds " +
             std::to_string(state.data.size()) + " data records");
    }
    // Data records.
    std::set<std::uint32_t> recordNumbers;
    for (const Record* r : state.data) {
      const std::uint32_t number = getBig32(r->key().subspan(kTablePrefixLength, 4));
      recordNumbers.insert(number);
      numberAtMostLast("record number", number);
      // A record's number must be greater than that of its table: in table 5 the lowest number
      // accepted is 6.
      if (number <= table) {
        report(what + ": record number " + std::to_string(number) + " is not above its table's number");
      }
      if (definitionSound && r->data().size() != declaration.recordLength) {
        report(what + ": data record " + std::to_string(number) + " holds " +
               std::to_string(r->data().size()) + " bytes, the record length is " +
               std::to_string(declaration.recordLength));
      }
    }
    if (!definitionSound) return;
    // Statistics of the keys, and no statistics of keys that do not exist.
    for (const auto& [which, record] : state.statistics) {
      if (which != kStatisticsOfData && which >= declaration.keys.size()) {
        report(what + ": statistics record of key " + std::to_string(which) + ", which is not declared");
      }
    }
    for (const auto& [kind, list] : state.entries) {
      if (kind >= declaration.keys.size()) {
        report(what + ": " + std::to_string(list.size()) + " entries of key " + std::to_string(kind) +
               ", which is not declared");
      }
    }
    for (std::size_t k = 0; k < declaration.keys.size(); ++k) {
      const auto kind = static_cast<std::uint8_t>(k);
      const Key& key = declaration.keys[k];
      const std::string of = "key " + std::to_string(k) + " (\"" + key.label + "\")";
      const std::vector<const Record*> none;
      const auto found = state.entries.find(kind);
      const std::vector<const Record*>& entries = found == state.entries.end() ? none : found->second;
      // Asked before the flags are looked at, so a key that is not kept in the file must still
      // have its statistics record, although its count is not compared.
      const std::optional<std::uint32_t> n = count(kind, of);
      if (key.flags & (kKeyOnDemand | kKeyDynamic)) {
        if (!entries.empty()) report(what + ": " + of + " is not kept in the file but has entries");
        continue;
      }
      if (n && *n != entries.size()) {
        report(what + ": the statistics count of " + of + " is " + std::to_string(*n) + ", it has " +
               std::to_string(entries.size()) + " entries");
      }
      // The entries that the data records ought to have are rebuilt, then crossed off against the
      // stored ones. Whatever stored entry finds no partner is stale, and whatever is left over at
      // the end is missing.
      std::map<Bytes, std::uint16_t> expectedEntries;
      for (const Record* r : state.data) {
        // A record of the wrong length was reported above, and the declared fields cannot be
        // relied on to lie within it.
        if (r->data().size() != declaration.recordLength) continue;
        std::optional<Record> entry;
        const std::uint32_t number = getBig32(r->key().subspan(kTablePrefixLength, 4));
        if (buildKeyEntry(table, declaration, k, collation, r->data(), number, &entry) != kOk) {
          report(what + ": the entry of " + of + " for record " + std::to_string(number) + " is too long");
          continue;
        }
        // Building can succeed without giving an entry; such a record is then expected to be
        // absent from this key.
        if (entry) expectedEntries.emplace(std::move(entry->bytes), entry->keyLength);
      }
      for (const Record* e : entries) {
        auto it = expectedEntries.find(e->bytes);
        if (it == expectedEntries.end() || it->second != e->keyLength) {
          report(what + ": entry " + hex(e->bytes) + " of " + of + " matches no data record");
        } else {
          // Crossing off makes each expected entry match once, so a stored duplicate is reported.
          // An entry with the right bytes but another key length is not crossed off and gives two
          // lines, one as unmatched and one as missing.
          expectedEntries.erase(it);
        }
      }
      for (const auto& [bytes, keyLength] : expectedEntries) {
        report(what + ": entry " + hex(bytes) + " of " + of + " is missing");
      }
    }
    for (const Record* r : state.memos) {
      const std::uint32_t number = getBig32(r->key().subspan(kTablePrefixLength, 4));
      // Byte 9, after the table number, kind and record number, is the index of the memo in the
      // declaration. The set of record numbers was filled by the data loop above, so that loop
      // must run first.
      if (!recordNumbers.count(number) || r->key()[9] >= declaration.memos.size() || r->data().size() > 256) {
        report(what + ": memo record " + hex(r->key()) + " names no record's declared memo or is too long");
      }
    }
  }

  platform::File& file_;
  CheckOptions options_;
  std::vector<std::string>* out_;
  std::uint64_t length_ = 0;
  Header header_;
  bool stop_ = false;
  bool salvaging_ = false;  // a salvage reads the pages only; their images are not verified
  // Owns the decoded pages. Record pointers in leafRecords_ and the table states lead into it,
  // which works because a std::map does not move its elements when others are added; a vector here
  // would leave them dangling.
  std::map<std::uint32_t, Slot> slots_;
  std::vector<const Record*> leafRecords_;
};

}  // namespace

// Lines are added to the caller's list without clearing it. A result of kOk means the check could
// be carried out, not that the file passed: the caller has to look at the list as well.
int checkFile(platform::File& file, const CheckOptions& options, std::vector<std::string>* violations) {
  return Checker(file, options, violations).run();
}

namespace {

// Other programs may read but not write meanwhile. The file is read slot by slot, and a write in
// between could make pages from different states look like damage.
int openForReading(platform::FileSystem& fs, const std::string& path, std::unique_ptr<platform::File>* file) {
  platform::OpenMode mode;
  mode.access = platform::Access::kRead;
  mode.sharing = platform::Sharing::kDenyWrite;
  mode.disposition = platform::Disposition::kOpenExisting;
  return fs.open(path, mode, file);
}

}  // namespace

int checkPath(platform::FileSystem& fs, const std::string& path, const CheckOptions& options,
              std::vector<std::string>* violations) {
  std::unique_ptr<platform::File> file;
  if (const int rc = openForReading(fs, path, &file)) return rc;
  return checkFile(*file, options, violations);
}

int salvageTable(platform::File& file, std::string_view tableName, SalvagedTable* out) {
  *out = {};
  std::vector<std::string> violations;  // a salvage tells what it found, not what is wrong
  // The file is not required to be cut at its end of data, as a file in need of salvage may not
  // have been closed properly.
  return Checker(file, {.closed = false}, &violations).salvage(tableName, out);
}

int salvagePath(platform::FileSystem& fs, const std::string& path, std::string_view tableName,
                SalvagedTable* out) {
  *out = {};
  std::unique_ptr<platform::File> file;
  // The result was emptied before this, so a failed open leaves no table from an earlier call in
  // it.
  if (const int rc = openForReading(fs, path, &file)) return rc;
  return salvageTable(*file, tableName, out);
}

}  // namespace vorka::tps
