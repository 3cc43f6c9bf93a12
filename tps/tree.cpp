#include "tps/tree.h"

#include <algorithm>

#include "platform/errors.h"
#include "tps/corruption.h"
#include "tps/format.h"

namespace vorka::tps {
namespace {

// Index of the last record of `page` whose key is <= key (< key with `strict`), or -1. The last
// record is tried first: additions in increasing order, and the separators of their splits,
// land at the end of every page above the leaf.
std::ptrdiff_t lastAtOrBelow(const Page& page, ByteSpan key, bool strict) {
  const std::vector<Record>& records = page.records;
  auto qualifies = [&](const Record& r) {
    const int c = compareKeys(r.key(), key);
    return strict ? c < 0 : c <= 0;
  };
  if (!records.empty() && qualifies(records.back())) return static_cast<std::ptrdiff_t>(records.size()) - 1;
  auto it = std::partition_point(records.begin(), records.end(), qualifies);
  return (it - records.begin()) - 1;
}

// The bytes of a key that name its table and its kind of record; the file's own records (the
// table names, the transaction marker) have no such prefix and count as a kind of their own.
constexpr std::size_t kKindPrefixSize = 5;

bool sameKind(ByteSpan a, ByteSpan b) {
  return a.size() >= kKindPrefixSize && b.size() >= kKindPrefixSize &&
         std::equal(a.begin(), a.begin() + kKindPrefixSize, b.begin());
}

// Room for a descent's path: the tree of a file of any size the format allows rarely grows
// deeper; a deeper one only costs a reallocation.
constexpr std::size_t kPathReserve = 8;

std::uint32_t recordCost(const Page& page, const Record& record) {
  return static_cast<std::uint32_t>(record.length() + kEstimatePerRecord +
                                    (page.level > 0 ? kChildEntrySize : 0));
}

// The checks of a step down from child `index` of `parent`; `upper` ends the child's range.
int checkChild(const Page& parent, std::size_t index, const Page& child, const Record* upper) {
  if (child.level + 1 != parent.level) return kChildLevelMismatch;
  if (child.records.empty() || compareKeys(child.records.front().key(), parent.records[index].key()) != 0) {
    return kSeparatorMismatch;
  }
  if (upper && compareKeys(child.records.back().key(), upper->key()) >= 0) return kKeyOutOfOrder;
  return kNoCorruption;
}

}  // namespace

bool needsSplit(const Page& page) {
  return page.sizeEstimate > kSplitEstimate ||
         (page.sizeEstimate > kSplitEstimateMany && page.records.size() > kSplitRecordCount);
}

std::size_t recordsKeptBySplit(std::size_t count) {
  const std::size_t middle = count / 2;
  const std::size_t before = middle;
  const std::size_t after = count - middle - 1;
  return before < after ? middle + 1 : middle;
}

// ---- Reading --------------------------------------------------------------------------------

int Tree::descend(ByteSpan key, std::uint8_t level, bool strict, Path* path) {
  path->clear();
  path->reserve(kPathReserve);
  std::shared_ptr<const Page> root;
  if (const int rc = pages_.fetch(pages_.root(), &root)) return rc;
  path->push_back({std::move(root), -1, nullptr});
  while (true) {
    Step& step = path->back();
    step.index = lastAtOrBelow(*step.page, key, strict);
    if (step.page->level <= level || step.index < 0) return kOk;
    if (const int rc = stepDown(path, static_cast<std::size_t>(step.index))) return rc;
  }
}

int Tree::descendTo(ByteSpan key, std::uint8_t level, Path* path) {
  if (const int rc = descend(key, level, false, path)) return rc;
  // Every key is at least the empty key, so in a sound tree some separator always applies.
  if (path->back().page->level > level) return pages_.corrupt(kKeyOutOfOrder);
  return kOk;
}

// Reads child `index` of the last step's page and appends it to the path, with the checks.
int Tree::stepDown(Path* path, std::size_t index) {
  Step& parentStep = path->back();
  parentStep.index = static_cast<std::ptrdiff_t>(index);
  const Page& parent = *parentStep.page;
  const Record* upper = index + 1 < parent.records.size() ? &parent.records[index + 1] : parentStep.upper;
  std::shared_ptr<const Page> child;
  if (const int rc = pages_.fetch(parent.children[index], &child)) return rc;
  if (const int status = checkChild(parent, index, *child, upper)) return pages_.corrupt(status);
  path->push_back({std::move(child), -1, upper});
  return kOk;
}

int Tree::leafRecord(ByteSpan key, bool strict, Path* path, const Record** record) {
  *record = nullptr;
  if (const int rc = descend(key, 0, strict, path)) return rc;
  const Step& leaf = path->back();
  if (leaf.page->level == 0 && leaf.index >= 0)
    *record = &leaf.page->records[static_cast<std::size_t>(leaf.index)];
  return kOk;
}

int Tree::find(ByteSpan key, std::optional<Record>* record) {
  record->reset();
  Path path;
  const Record* candidate = nullptr;
  if (const int rc = leafRecord(key, false, &path, &candidate)) return rc;
  if (candidate && compareKeys(candidate->key(), key) == 0) *record = *candidate;
  return kOk;
}

int Tree::nextAfter(ByteSpan key, const Record** record) {
  *record = nullptr;
  // Answer from the leaf of the last descent while the key lies inside it: its records are
  // exactly the tree's records of that key range, and its path was checked when it was read.
  // A walk asks for the record after the one it was given last, which is found where the path
  // left it, without a search.
  if (!walkPath_.empty()) {
    Step& step = walkPath_.back();
    const Page& leaf = *step.page;
    std::ptrdiff_t index = -1;
    if (step.index >= 0 && static_cast<std::size_t>(step.index) < leaf.records.size() &&
        compareKeys(leaf.records[static_cast<std::size_t>(step.index)].key(), key) == 0) {
      index = step.index + 1;
    } else if (!leaf.records.empty() && compareKeys(leaf.records.front().key(), key) <= 0) {
      index = lastAtOrBelow(leaf, key, false) + 1;
    }
    if (index >= 0 && static_cast<std::size_t>(index) < leaf.records.size()) {
      step.index = index;
      *record = &leaf.records[static_cast<std::size_t>(index)];
      return kOk;
    }
  }
  Path& path = walkPath_;
  auto failed = [this](int rc) {
    walkPath_.clear();
    return rc;
  };
  if (const int rc = descend(key, 0, false, &path)) return failed(rc);
  // Climb to the deepest page with a record after the one taken, then go down its leftmost
  // path. At the leaf itself the record after the index is the answer.
  while (!path.empty()) {
    Step& step = path.back();
    const auto next = static_cast<std::size_t>(step.index + 1);
    if (next < step.page->records.size()) {
      if (step.page->level == 0) {
        step.index = static_cast<std::ptrdiff_t>(next);
        *record = &step.page->records[next];
        return kOk;
      }
      if (const int rc = stepDown(&path, next)) return failed(rc);
      while (path.back().page->level > 0) {
        if (const int rc = stepDown(&path, 0)) return failed(rc);
      }
      path.back().index = 0;
      *record = &path.back().page->records.front();
      return kOk;
    }
    path.pop_back();
  }
  return kOk;
}

int Tree::previousBefore(ByteSpan key, std::optional<Record>* record) {
  record->reset();
  Path path;
  const Record* candidate = nullptr;
  if (const int rc = leafRecord(key, true, &path, &candidate)) return rc;
  if (candidate && candidate->length() > 0) *record = *candidate;  // never the empty record
  return kOk;
}

int Tree::walkPage(PageNumber number, const Page* parent, std::size_t index, const Record* upper,
                   std::unordered_set<PageNumber>* seen, const std::function<int(const Record&)>& visit) {
  if (!seen->insert(number).second) return pages_.corrupt(kPageReachedTwice);
  std::shared_ptr<const Page> page;
  if (const int rc = pages_.fetch(number, &page)) return rc;
  if (parent) {
    if (const int status = checkChild(*parent, index, *page, upper)) return pages_.corrupt(status);
  }
  if (page->level == 0) {
    for (const Record& r : page->records) {
      if (const int rc = visit(r)) return rc;
    }
    return kOk;
  }
  for (std::size_t i = 0; i < page->records.size(); ++i) {
    const Record* childUpper = i + 1 < page->records.size() ? &page->records[i + 1] : upper;
    if (const int rc = walkPage(page->children[i], page.get(), i, childUpper, seen, visit)) return rc;
  }
  return kOk;
}

int Tree::walk(const std::function<int(const Record&)>& visit) {
  std::unordered_set<PageNumber> seen;
  return walkPage(pages_.root(), nullptr, 0, nullptr, &seen, visit);
}

// ---- Changing -------------------------------------------------------------------------------

void Tree::forgetInsertLeaf() {
  forgetInsertion();
  removeLeaf_.reset();
}

void Tree::forgetInsertion() {
  insertLeaf_.reset();
  insertLeafEnd_.reset();
  insertedAt_ = kNoPosition;
}

std::shared_ptr<Page> Tree::newPage(std::uint8_t level) {
  std::shared_ptr<Page> page = pages_.newPage(level);
  if (splitPages_) splitPages_->push_back(page);
  return page;
}

int Tree::writable(PageNumber number, std::shared_ptr<Page>* page) {
  walkPath_.clear();
  return pages_.writable(number, page);
}

PageNumber Tree::create() {
  std::shared_ptr<Page> root = newPage(0);
  root->records.push_back(Record{});
  root->sizeEstimate = static_cast<std::uint32_t>(computeSizeEstimate(*root));
  forgetInsertLeaf();
  return root->number;
}

int Tree::insert(Record&& record) {
  removeLeaf_.reset();
  const ByteSpan key = record.key();
  std::shared_ptr<Page> leaf;
  // Additions in increasing key order land in the leaf of the previous insertion while the key
  // stays inside its range: no descent from the root.
  if (insertLeaf_ && compareKeys(key, insertLeaf_->records.front().key()) > 0 &&
      (!insertLeafEnd_ || compareKeys(key, *insertLeafEnd_) < 0) && pages_.isChangedCopy(insertLeaf_)) {
    leaf = insertLeaf_;
  }
  if (!leaf) {
    Path path;
    if (const int rc = descendTo(key, 0, &path)) return rc;
    if (path.back().page->level != 0) return pages_.corrupt(kChildLevelMismatch);
    if (const int rc = writable(path.back().page->number, &leaf)) return rc;
    insertLeaf_ = leaf;
    insertedAt_ = kNoPosition;
    if (const Record* upper = path.back().upper) {
      insertLeafEnd_.emplace(upper->key().begin(), upper->key().end());
    } else {
      insertLeafEnd_.reset();
    }
  }
  walkPath_.clear();
  // An addition in increasing order goes just after the previous one (a table's data records sit
  // before its bookkeeping records, so that is rarely the leaf's end), or after the leaf's last
  // record: no search needed.
  const std::vector<Record>& records = leaf->records;
  const std::size_t n = records.size();
  std::size_t at = 0;
  // Appended: the addition continues an increasing run and is the greatest record of its kind
  // (whatever follows it, in this leaf or the next, is of another table or kind).
  bool appended = false;
  if (leaf == insertLeaf_ && insertedAt_ < n && compareKeys(records[insertedAt_].key(), key) < 0 &&
      (insertedAt_ + 1 == n || compareKeys(key, records[insertedAt_ + 1].key()) < 0)) {
    at = insertedAt_ + 1;
    if (at < n) {
      appended = !sameKind(key, records[at].key());
    } else {
      appended = !insertLeafEnd_ || !sameKind(key, *insertLeafEnd_);
    }
  } else {
    at = static_cast<std::size_t>(lastAtOrBelow(*leaf, key, false) + 1);
    if (at > 0 && compareKeys(records[at - 1].key(), key) == 0) return pages_.consistency(kDuplicateKey);
  }
  leaf->sizeEstimate += recordCost(*leaf, record);
  leaf->records.insert(leaf->records.begin() + static_cast<std::ptrdiff_t>(at), std::move(record));
  if (needsSplit(*leaf)) return splitLeaf(leaf, key, appended ? at : 0);
  if (leaf == insertLeaf_) insertedAt_ = at;
  return kOk;
}

// Splits the leaf that just took `key` and points the insertion leaf at the leaf that holds the
// key now, so that the next addition in increasing order needs no descent either. The leaf's
// range (up to insertLeafEnd_) is shared out among the leaf itself (unless it was the root,
// which moves one level up) and the new leaves of the split: each one's range runs from its
// first key to the next one's first key, the last one's to the old end.
int Tree::splitLeaf(const std::shared_ptr<Page>& leaf, ByteSpan key, std::size_t appendedAt) {
  std::optional<Bytes> end = std::move(insertLeafEnd_);
  const Bytes inserted(key.begin(), key.end());
  forgetInsertLeaf();
  std::vector<std::shared_ptr<Page>> created;
  splitPages_ = &created;
  const int rc = splitIfNeeded(leaf->number, appendedAt);
  splitPages_ = nullptr;
  if (rc != kOk) return rc;
  std::shared_ptr<Page> holder;
  const Record* next = nullptr;  // the first record of the next leaf in the range
  auto consider = [&](const std::shared_ptr<Page>& page) {
    if (page->level != 0 || page->records.empty()) return;
    const Record& first = page->records.front();
    if (compareKeys(first.key(), inserted) <= 0) {
      if (!holder || compareKeys(first.key(), holder->records.front().key()) > 0) holder = page;
    } else if (!next || compareKeys(first.key(), next->key()) < 0) {
      next = &first;
    }
  };
  consider(leaf);
  for (const std::shared_ptr<Page>& page : created) consider(page);
  if (!holder) return kOk;
  insertLeaf_ = holder;
  insertedAt_ = static_cast<std::size_t>(lastAtOrBelow(*holder, inserted, false));
  if (next) {
    insertLeafEnd_.emplace(next->key().begin(), next->key().end());
  } else {
    insertLeafEnd_ = std::move(end);
  }
  return kOk;
}

int Tree::insertSeparator(ByteSpan key, PageNumber child, std::uint8_t level, bool appended) {
  Path path;
  if (const int rc = descendTo(key, level, &path)) return rc;
  if (path.back().page->level != level) return pages_.corrupt(kChildLevelMismatch);
  std::shared_ptr<Page> page;
  if (const int rc = writable(path.back().page->number, &page)) return rc;
  // The descent found the place in this page (a changed copy has the same records).
  const auto at = static_cast<std::size_t>(path.back().index + 1);
  if (at > 0 && compareKeys(page->records[at - 1].key(), key) == 0) return pages_.consistency(kDuplicateKey);
  Record separator = makeRecord(key);
  page->sizeEstimate += recordCost(*page, separator);
  page->records.insert(page->records.begin() + static_cast<std::ptrdiff_t>(at), std::move(separator));
  page->children.insert(page->children.begin() + static_cast<std::ptrdiff_t>(at), child);
  // The page is changed already: only a page that has grown too large needs the split's lookup.
  return needsSplit(*page) ? splitIfNeeded(page->number, appended ? at : 0) : kOk;
}

int Tree::splitIfNeeded(PageNumber number, std::size_t appendedAt) {
  std::shared_ptr<Page> page;
  if (const int rc = writable(number, &page)) return rc;
  if (!needsSplit(*page)) return kOk;
  forgetInsertLeaf();
  if (page->records.size() < 2) return pages_.consistency(kSplitTooFewRecords);
  std::shared_ptr<Page> target = page;
  if (number == pages_.root()) {
    // The root keeps its number: its records move into a new page Q one level down, and the
    // root holds only Q's separator. The tree grows by one level.
    std::shared_ptr<Page> q = newPage(page->level);
    q->records = std::move(page->records);
    q->children = std::move(page->children);
    q->sizeEstimate = page->sizeEstimate;
    page->records.clear();
    page->children.clear();
    page->level = static_cast<std::uint8_t>(page->level + 1);
    Record separator = makeRecord(q->records.front().key());
    page->sizeEstimate = static_cast<std::uint32_t>(kEstimateBase + recordCost(*page, separator));
    page->records.push_back(std::move(separator));
    page->children.push_back(q->number);
    target = q;
  }
  std::shared_ptr<Page> right = newPage(target->level);
  // At an appended record the records after it (another kind's, which an increasing run never
  // reaches) move to the new page first, so that they do not travel along with the run; the page
  // splits at the appended record itself only when it is still too large without them.
  const std::size_t count = target->records.size();
  const bool atAppended = appendedAt > 0 && appendedAt < count;
  std::size_t kept = recordsKeptBySplit(count);
  if (atAppended) kept = appendedAt + 1 < count ? appendedAt + 1 : appendedAt;
  const auto split = static_cast<std::ptrdiff_t>(kept);
  // The new page is given the room its sibling had: in increasing order it grows like it.
  right->records.reserve(target->records.capacity());
  right->records.assign(std::make_move_iterator(target->records.begin() + split),
                        std::make_move_iterator(target->records.end()));
  target->records.erase(target->records.begin() + split, target->records.end());
  if (target->level > 0) {
    right->children.assign(target->children.begin() + split, target->children.end());
    target->children.erase(target->children.begin() + split, target->children.end());
  }
  target->sizeEstimate = static_cast<std::uint32_t>(computeSizeEstimate(*target));
  right->sizeEstimate = static_cast<std::uint32_t>(computeSizeEstimate(*right));
  // The key stays in place meanwhile: the separator's insertion changes only pages above.
  const ByteSpan rightKey = right->records.front().key();
  if (const int rc = insertSeparator(rightKey, right->number, static_cast<std::uint8_t>(target->level + 1),
                                     atAppended)) {
    return rc;
  }
  // Both halves are changed (or new): they need another split only when still too large.
  if (needsSplit(*target)) {
    if (const int rc = splitIfNeeded(target->number, atAppended && kept > appendedAt ? appendedAt : 0))
      return rc;
  }
  return needsSplit(*right) ? splitIfNeeded(right->number) : kOk;
}

int Tree::remove(ByteSpan key, Record* removed) {
  if (key.empty()) return pages_.corrupt(kRemovedRecordMissing);
  // A record after the first of the leaf of the last removal: that leaf and its parent are
  // changed copies already and its first key stays, so taking the record out of the leaf is all
  // that a descent and climb would do.
  if (removeLeaf_ && pages_.isChangedCopy(removeLeaf_)) {
    Page& leaf = *removeLeaf_;
    const std::ptrdiff_t index = lastAtOrBelow(leaf, key, false);
    if (index > 0 && compareKeys(leaf.records[static_cast<std::size_t>(index)].key(), key) == 0) {
      forgetInsertion();
      walkPath_.clear();
      const auto i = static_cast<std::size_t>(index);
      leaf.sizeEstimate -= recordCost(leaf, leaf.records[i]);
      if (removed) *removed = std::move(leaf.records[i]);
      leaf.records.erase(leaf.records.begin() + index);
      return kOk;
    }
  }
  forgetInsertLeaf();
  Path path;
  if (const int rc = descendTo(key, 0, &path)) return rc;
  // The leaf.
  std::shared_ptr<Page> page;
  {
    const Step& leaf = path.back();
    if (leaf.page->level != 0 || leaf.index < 0 ||
        compareKeys(leaf.page->records[static_cast<std::size_t>(leaf.index)].key(), key) != 0) {
      return pages_.consistency(kRemovedRecordMissing);
    }
    if (const int rc = writable(leaf.page->number, &page)) return rc;
    const auto i = static_cast<std::size_t>(leaf.index);
    page->sizeEstimate -= recordCost(*page, page->records[i]);
    if (removed) *removed = std::move(page->records[i]);
    page->records.erase(page->records.begin() + leaf.index);
  }
  return climbAfterRemoval(path, page);
}

int Tree::climbAfterRemoval(const Path& path, const std::shared_ptr<Page>& leaf) {
  // Climb: an empty child leaves its parent; a child whose first record changed gets a new
  // separator in place (its position cannot change: the new first key lies inside the old
  // range). Splits and frees wait until every separator is right again, because either may
  // renumber the pages of this path.
  std::vector<std::shared_ptr<Page>> emptied;
  std::vector<std::shared_ptr<Page>> grown;
  std::shared_ptr<Page> child = leaf;
  for (std::size_t level = path.size() - 1; level-- > 0;) {
    const Step& step = path[level];
    const auto i = static_cast<std::size_t>(step.index);
    std::shared_ptr<Page> parent;
    if (const int rc = writable(step.page->number, &parent)) return rc;
    if (child->records.empty()) {
      emptied.push_back(child);
      parent->sizeEstimate -= recordCost(*parent, parent->records[i]);
      parent->records.erase(parent->records.begin() + step.index);
      parent->children.erase(parent->children.begin() + step.index);
    } else if (compareKeys(child->records.front().key(), parent->records[i].key()) != 0) {
      Record separator = makeRecord(child->records.front().key());
      parent->sizeEstimate =
          parent->sizeEstimate - recordCost(*parent, parent->records[i]) + recordCost(*parent, separator);
      parent->records[i] = std::move(separator);
      if (needsSplit(*parent)) grown.push_back(parent);
    } else {
      break;
    }
    child = parent;
  }
  // Only the empty record remained.
  if (child->records.empty()) return pages_.consistency(kRemovedRecordMissing);
  // Without pages freed or split no page moved: the leaf and its parent stay changed copies in
  // their places, for the next removal from the same leaf.
  if (emptied.empty() && grown.empty()) {
    removeLeaf_ = leaf;
    return kOk;
  }
  if (const int rc = pages_.freePages(std::move(emptied))) return rc;
  for (const std::shared_ptr<Page>& grownPage : grown) {
    if (const int rc = splitIfNeeded(grownPage->number)) return rc;
  }
  return kOk;
}

int Tree::removeTable(std::uint32_t table) {
  Bytes prefix(4);
  putBig32(prefix.data(), table);
  const auto ofTable = [&](const Record& record) { return hasPrefix(record.key(), prefix); };
  // Every key of the table lies below `end`: the next table's prefix, or for the last table
  // number a key longer than any record, above every key.
  Bytes end = table < 0xFFFFFFFFu ? Bytes(4) : Bytes(kMaxRecordLength + 1, 0xFF);
  if (table < 0xFFFFFFFFu) putBig32(end.data(), table + 1);
  // Leaf by leaf from the table's end. A leaf that holds only records of the table goes whole
  // and unread (removeWholeLeaf). Otherwise the table's records of the leaf that holds the last
  // one left are removed last first, while that leaf is still in the cache.
  Bytes keys;
  std::vector<std::size_t> starts;
  bool endWasRemoved = false;  // whether `end` is the first key of a leaf removed whole before
  while (true) {
    bool removedWhole = false;
    if (const int rc = removeWholeLeaf(prefix, endWasRemoved, &end, &removedWhole)) return rc;
    if (removedWhole) {
      endWasRemoved = true;
      continue;
    }
    keys.clear();
    starts.clear();
    bool more = false;
    {
      Path path;
      const Record* last = nullptr;
      if (const int rc = leafRecord(end, true, &path, &last)) return rc;
      if (last == nullptr || !ofTable(*last)) break;
      const Page& leaf = *path.back().page;
      auto first = static_cast<std::size_t>(path.back().index);
      while (first > 0 && ofTable(leaf.records[first - 1])) --first;
      more = first == 0;
      for (auto i = static_cast<std::size_t>(path.back().index) + 1; i-- > first;) {
        starts.push_back(keys.size());
        const ByteSpan key = leaf.records[i].key();
        keys.insert(keys.end(), key.begin(), key.end());
      }
    }
    for (std::size_t n = 0; n < starts.size(); ++n) {
      const std::size_t stop = n + 1 < starts.size() ? starts[n + 1] : keys.size();
      if (const int rc = remove(ByteSpan(keys).subspan(starts[n], stop - starts[n]), nullptr)) return rc;
    }
    if (!more) break;
    end.assign(keys.begin() + static_cast<std::ptrdiff_t>(starts.back()), keys.end());
    endWasRemoved = true;
  }
  return kOk;
}

// The leaf C before `end` is the child of the last separator below `end` in a page of level 1.
// Its keys lie from that separator up to the next one (or the ancestors' next one), and below
// `end` itself when `end` is the first key of the leaf after it, whose records are all gone
// (endWasRemoved). When C's separator belongs to the table and its keys cannot reach `end`,
// every record of C is one of the table's, and removing them one by one, last first, would
// leave exactly what removing its first one does after the others: C empty, then the climb
// from its parent. So C's committed page is not read: an empty page of its number stands for
// it in the climb, which frees its slot as it would free the emptied page.
int Tree::removeWholeLeaf(ByteSpan prefix, bool endWasRemoved, Bytes* end, bool* removed) {
  *removed = false;
  Path path;
  if (const int rc = descend(*end, 1, true, &path)) return rc;
  const Step& step = path.back();
  if (step.page->level != 1 || step.index < 0) return kOk;
  const Page& parent = *step.page;
  const auto i = static_cast<std::size_t>(step.index);
  if (i >= parent.children.size()) return kOk;
  const Record& separator = parent.records[i];
  const Record* upper = i + 1 < parent.records.size() ? &parent.records[i + 1] : step.upper;
  const bool ofTable = hasPrefix(separator.key(), prefix);
  const bool belowEnd = endWasRemoved || (upper != nullptr && compareKeys(upper->key(), *end) <= 0);
  const PageNumber number = parent.children[i];
  if (!ofTable || !belowEnd || number < 0) return kOk;
  std::shared_ptr<Page> leaf;
  if (pages_.isChanged(number)) {
    // A changed copy (a page moved into a freed slot, or changed in this batch) is at hand:
    // it is emptied itself, once its records are seen to be the table's.
    if (const int rc = writable(number, &leaf)) return rc;
    const auto table = [&](const Record& r) { return hasPrefix(r.key(), prefix); };
    if (leaf->level != 0 || leaf->records.empty() ||
        !std::all_of(leaf->records.begin(), leaf->records.end(), table))
      return kOk;
    leaf->records.clear();
    leaf->sizeEstimate = kEstimateBase;
  } else {
    leaf = std::make_shared<Page>();
    leaf->number = number;
    leaf->level = 0;
  }
  // As the removal of C's first record would: the remembered leaves are forgotten, and the
  // climb starts from C, now empty.
  forgetInsertLeaf();
  Bytes first(separator.key().begin(), separator.key().end());
  path.push_back({leaf, -1, upper});
  if (const int rc = climbAfterRemoval(path, leaf)) return rc;
  *end = std::move(first);
  *removed = true;
  return kOk;
}

int Tree::findParent(const Page& page, std::shared_ptr<Page>* parent, std::size_t* index) {
  if (page.records.empty()) return pages_.corrupt(kSeparatorMismatch);
  Path path;
  const auto level = static_cast<std::uint8_t>(page.level + 1);
  if (const int rc = descendTo(page.records.front().key(), level, &path)) return rc;
  const Step& step = path.back();
  if (step.page->level != level || step.index < 0 ||
      step.page->children[static_cast<std::size_t>(step.index)] != page.number) {
    return pages_.corrupt(kSeparatorMismatch);
  }
  *index = static_cast<std::size_t>(step.index);
  return writable(step.page->number, parent);
}

}  // namespace vorka::tps
