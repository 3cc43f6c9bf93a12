// The B-tree of a TPS file: descent, search, the key walk, insertion with the split rule and
// removal, over pages that the layer below keeps (TreePages). The tree knows keys, records and
// the shape of pages; where a page lives (cache, slot, dirty set, commit) it does not know.
//
// Results: an int code, 0 for success; kFileSystemError (90) for a corruption, which the tree
// reports through TreePages::corrupt (a fault found in the file) or TreePages::consistency (a
// change that cannot be made: every uncommitted change is dropped first). "None" is not an
// error: a search that finds nothing returns 0 with an empty optional.
//
// Structural checks made on every descent: a child's Level is its parent's Level minus one
// (kChildLevelMismatch), a child's first key equals its separator (kSeparatorMismatch), and a
// child's keys lie below the parent's next separator (kKeyOutOfOrder). With strictly falling
// levels no descent can loop; walk() also refuses a page reached twice (kPageReachedTwice).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "tps/page.h"
#include "tps/record.h"

namespace vorka::tps {

// The pages as the tree sees them: the committed state with the uncommitted changes over it.
class TreePages {
 public:
  virtual ~TreePages() = default;
  // The root's page number (negative while a new tree has no slot yet).
  [[nodiscard]] virtual PageNumber root() const = 0;
  // Page `number` to read: its changed copy when it has one, the committed page otherwise.
  [[nodiscard]] virtual int fetch(PageNumber number, std::shared_ptr<const Page>* page) = 0;
  // Page `number` to change: its changed copy, made from the committed page on first use.
  [[nodiscard]] virtual int writable(PageNumber number, std::shared_ptr<Page>* page) = 0;
  // A new, changed page of `level` with a temporary number and no records.
  [[nodiscard]] virtual std::shared_ptr<Page> newPage(std::uint8_t level) = 0;
  // True while `page` is the changed copy of its number (no commit or drop has let it go).
  [[nodiscard]] virtual bool isChangedCopy(const std::shared_ptr<Page>& page) const = 0;
  // True when page `number` has a changed copy.
  [[nodiscard]] virtual bool isChanged(PageNumber number) const = 0;
  // Gives back the slots of pages that left the tree.
  [[nodiscard]] virtual int freePages(std::vector<std::shared_ptr<Page>> pages) = 0;
  // Records the corruption `status` and returns kFileSystemError.
  [[nodiscard]] virtual int corrupt(int status) = 0;
  // Drops every uncommitted change, then records `status` as corrupt() does.
  [[nodiscard]] virtual int consistency(int status) = 0;
};

// The split rule: a page splits when its size estimate is above kSplitEstimate, or above
// kSplitEstimateMany while it holds more than kSplitRecordCount records (tps/format.h).
[[nodiscard]] bool needsSplit(const Page& page);
// How many of a splitting page's `count` records stay in it: those before the middle record
// (index count / 2), and the middle one too when the staying side would otherwise hold fewer
// records; on a tie the middle record moves to the new page.
[[nodiscard]] std::size_t recordsKeptBySplit(std::size_t count);

class Tree {
 public:
  // `pages` must outlive the tree.
  explicit Tree(TreePages& pages) : pages_(pages) {}
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

  // The record whose key equals `key`.
  [[nodiscard]] int find(ByteSpan key, std::optional<Record>* record);
  // The first record whose key is greater than `key` (null for none), never the empty record:
  // *record points into the tree's pages and stays valid until the next call on the tree.
  // Walking asks for the record after the one just returned: that is answered from the leaf of
  // the last descent.
  [[nodiscard]] int nextAfter(ByteSpan key, const Record** record);
  // The last record whose key is less than `key`. Never the empty record.
  [[nodiscard]] int previousBefore(ByteSpan key, std::optional<Record>* record);
  // Visits every page once, depth first from the root, and every leaf record in key order (the
  // empty record included). `visit` returning non-zero stops the walk with that code.
  [[nodiscard]] int walk(const std::function<int(const Record&)>& visit);

  // Makes the root leaf of a new tree, holding the empty record, and gives its number.
  [[nodiscard]] PageNumber create();
  // Inserts `record` (taking its bytes) and splits what the split rule asks. An equal key is the
  // consistency failure kDuplicateKey. Additions in increasing key order go straight to the
  // leaf of the previous insertion, without a descent from the root.
  [[nodiscard]] int insert(Record&& record);
  // Removes the record whose key equals `key` (kRemovedRecordMissing when there is none, or
  // when it is the empty record) and frees the pages that become empty.
  [[nodiscard]] int remove(ByteSpan key, Record* removed);
  // Removes every record whose key begins with the 4-byte big-endian `table`, last first.
  [[nodiscard]] int removeTable(std::uint32_t table);
  // The parent of `page` and the index of its child entry, found by descending with the page's
  // first key; the parent comes back as a page to change.
  [[nodiscard]] int findParent(const Page& page, std::shared_ptr<Page>* parent, std::size_t* index);

  // Forget the remembered positions: the leaf that answers the next nextAfter (whenever a page
  // is about to change) and the leaves of the last insertion and removal (whenever pages are
  // renumbered, committed or dropped).
  void forgetWalkLeaf() { walkPath_.clear(); }
  void forgetInsertLeaf();

 private:
  // One page of a descent: the page, the index of the record taken in it (-1: none), and the
  // record whose key ends the page's range (an ancestor's next separator; null: the end). That
  // record belongs to a page higher on the same path, which the path keeps alive.
  struct Step {
    std::shared_ptr<const Page> page;
    std::ptrdiff_t index = -1;
    const Record* upper = nullptr;
  };
  using Path = std::vector<Step>;

  // Descends from the root through the last record <= key (< key with `strict`) on each page,
  // down to a page of `level` or below, or to a page where no record qualifies.
  [[nodiscard]] int descend(ByteSpan key, std::uint8_t level, bool strict, Path* path);
  // The same for a writer, which must reach `level`: a page above it without a record <= key
  // is kKeyOutOfOrder, and one below it kChildLevelMismatch.
  [[nodiscard]] int descendTo(ByteSpan key, std::uint8_t level, Path* path);
  [[nodiscard]] int stepDown(Path* path, std::size_t index);
  // After a record left the leaf at the end of `path` (*leaf, its changed copy): the pages above
  // follow (an emptied page leaves its parent, a changed first key changes its separator), then
  // emptied pages are freed and grown ones split.
  [[nodiscard]] int climbAfterRemoval(const Path& path, const std::shared_ptr<Page>& leaf);
  // Removes the leaf before `end` at once, unread, when every record it can hold belongs to the
  // table of `prefix` (see removeTable); *end becomes its first key. *removed says whether it
  // did.
  [[nodiscard]] int removeWholeLeaf(ByteSpan prefix, bool endWasRemoved, Bytes* end, bool* removed);
  // The last record <= key (< key with `strict`) of the leaf that the descent for `key` reaches,
  // or null; it lives as long as *path.
  [[nodiscard]] int leafRecord(ByteSpan key, bool strict, Path* path, const Record** record);
  [[nodiscard]] int walkPage(PageNumber number, const Page* parent, std::size_t index, const Record* upper,
                             std::unordered_set<PageNumber>* seen,
                             const std::function<int(const Record&)>& visit);
  // Forgets the leaf of the last insertion alone.
  void forgetInsertion();
  [[nodiscard]] std::shared_ptr<Page> newPage(std::uint8_t level);
  [[nodiscard]] int writable(PageNumber number, std::shared_ptr<Page>* page);
  // `appended`: the separator is for the new page of a split at an appended record (below), and
  // splits its page the same way when it makes it too large.
  [[nodiscard]] int insertSeparator(ByteSpan key, PageNumber child, std::uint8_t level,
                                    bool appended = false);
  // Splits page `number` when it needs it. `appendedAt` (when above 0) is where the page took a
  // record appended to an increasing run of its kind: the split moves the records after it (of
  // another kind) to a new page, then, if the page is still too large, the appended record, so
  // that the page keeps the run's records it held before, as full as the split condition allows,
  // and the run goes on in the new page. Otherwise the middle record decides.
  [[nodiscard]] int splitIfNeeded(PageNumber number, std::size_t appendedAt = 0);
  [[nodiscard]] int splitLeaf(const std::shared_ptr<Page>& leaf, ByteSpan key, std::size_t appendedAt);

  TreePages& pages_;
  // The checked path of the last nextAfter, whose leaf answers the next one while it can.
  Path walkPath_;
  // The leaf of the last insertion, the key below which its range ends (none: the last leaf),
  // and the index in the leaf where that insertion went (kNoPosition: not known).
  static constexpr std::size_t kNoPosition = static_cast<std::size_t>(-1);
  std::shared_ptr<Page> insertLeaf_;
  std::optional<Bytes> insertLeafEnd_;
  std::size_t insertedAt_ = kNoPosition;
  // The leaf of the last removal when that removal freed and split no page: it and its parent
  // are changed copies, so the next removal of a record after its first takes only the record.
  std::shared_ptr<Page> removeLeaf_;
  // While a leaf splits: every page the split creates.
  std::vector<std::shared_ptr<Page>>* splitPages_ = nullptr;
};

}  // namespace vorka::tps
