// The pager's tree changes: write state, numbers, inserting and removing records and
// separators, splits, and freeing and moving page slots.
#include <algorithm>

#include "platform/errors.h"
#include "tps/corruption.h"
#include "tps/format.h"
#include "tps/pager.h"
#include "tps/regions.h"

namespace vorka::tps {
namespace {

// Index of the last record of `page` whose key is <= key, or -1. The last record is tried first:
// additions in increasing order, and the separators of their splits, land at the end of every
// page above the leaf.
std::ptrdiff_t lastAtOrBelow(const Page& page, ByteSpan key) {
  const std::vector<Record>& records = page.records;
  if (!records.empty() && compareKeys(records.back().key(), key) <= 0) {
    return static_cast<std::ptrdiff_t>(records.size()) - 1;
  }
  auto it = std::partition_point(records.begin(), records.end(),
                                 [&](const Record& r) { return compareKeys(r.key(), key) <= 0; });
  return (it - records.begin()) - 1;
}

bool needsSplit(const Page& page) {
  return page.sizeEstimate > 15094 || (page.sizeEstimate > 4096 && page.records.size() > 20);
}

// Room for a descent's path: the tree of a file of any size the format allows rarely grows
// deeper; a deeper one only costs a reallocation.
constexpr std::size_t kPathReserve = 8;

Record keyOnly(ByteSpan key) {
  return makeRecord(key);
}

std::uint32_t recordCost(const Page& page, const Record& record) {
  return static_cast<std::uint32_t>(record.length() + kEstimatePerRecord +
                                    (page.level > 0 ? kChildEntrySize : 0));
}

}  // namespace

// One page of a writer's descent, with the record whose key ends its range (null: the end). That
// record belongs to a page higher on the same path, which the path keeps alive.
struct Pager::Step {
  std::shared_ptr<const Page> page;
  std::ptrdiff_t index = -1;
  const Record* upper = nullptr;
};

int Pager::ready() {
  if (status_ != 0) return kFileSystemError;
  if (needsReload_) return reload();
  return kOk;
}

int Pager::consistency(int status) {
  dropChanges();
  return corrupt(status);
}

int Pager::checkChange() {
  if (const int rc = ready()) return rc;
  if (!writeState_) return corrupt(kChangeWithoutWrite);
  return kOk;
}

int Pager::beginAccess() {
  if (const int rc = ready()) return rc;
  if (locking_ != Locking::kShared || writeState_) return kOk;
  if (locks_) {
    if (const int rc = locks_->takeReaderSlot()) return rc;
  }
  return refreshHeader();
}

void Pager::endAccess() {
  if (locks_) locks_->releaseReaderSlot();
}

// Shared mode: reads the header again and, when another process has committed since (its
// Changes is greater than ours) or no header was read yet, drops the cached pages and takes it.
int Pager::refreshHeader() {
  std::uint64_t length = 0;
  if (const int rc = file_.length(&length)) return rc;
  if (length == 0) return kOk;  // still a new file: nobody has committed
  Bytes image;
  if (const int rc = readExact(0, kHeaderSize, &image)) return rc;
  Header disk;
  if (const int rc = parseHeader(image, &disk)) return rc;
  if (!isNew_ && disk.changes <= committed_.changes && disk.logStart == disk.logEnd) return kOk;
  dropCache();
  bool isNew = false;
  if (const int rc = loadHeader(&isNew)) return rc;
  isNew_ = isNew;
  return kOk;
}

int Pager::enterWriteState() {
  if (const int rc = ready()) return rc;
  if (!writeAccess_) return kAccessDenied;
  if (writeState_) return kOk;
  if (locking_ == Locking::kShared) {
    // Never wait for the writer byte while holding a reader slot: its holder may be waiting
    // for the commit lock, which needs every slot.
    locks_->releaseReaderSlot();
    if (const int rc = locks_->takeWriterByte()) return rc;
    if (const int rc = refreshHeader()) {
      locks_->releaseWriterByte();
      return rc;
    }
  }
  writeState_ = true;
  return kOk;
}

int Pager::issueNumber(std::uint32_t* number) {
  if (const int rc = checkChange()) return rc;
  if (const int status = tps::issueNumber(header_, number)) return corrupt(status);
  return kOk;
}

void Pager::clearHint() {
  hintLeaf_.reset();
  hintUpper_.reset();
  hintAt_ = kNoPosition;
}

void Pager::markDirty(const std::shared_ptr<Page>& page) {
  if (dirty_.emplace(page->number, page).second) dirtyList_.push_back(page);
}

void Pager::forgetDirty(const std::shared_ptr<Page>& page) {
  dirty_.erase(page->number);
  std::erase(dirtyList_, page);
}

void Pager::renumber(const std::shared_ptr<Page>& page, PageNumber number) {
  // The map's node moves to the new number (no allocation): slot allocation renumbers every new
  // page of a commit.
  auto node = dirty_.extract(page->number);
  page->number = number;
  if (node.empty()) {
    dirty_[number] = page;
    return;
  }
  node.key() = number;
  node.mapped() = page;
  const auto inserted = dirty_.insert(std::move(node));
  if (!inserted.inserted) inserted.position->second = page;
}

std::shared_ptr<Page> Pager::newPage(std::uint8_t level) {
  auto page = std::make_shared<Page>();
  page->number = nextTemporary_--;
  page->level = level;
  markDirty(page);
  return page;
}

// The page to change: a dirty page as it is, a committed one copied into the dirty set (the
// cached copy stays the committed state, so dropping changes needs no reread).
int Pager::writable(PageNumber number, std::shared_ptr<Page>* page) {
  clearReadHint();
  if (auto it = dirty_.find(number); it != dirty_.end()) {
    *page = it->second;
    return kOk;
  }
  std::shared_ptr<const Page> committed;
  if (const int rc = fetch(number, &committed)) return rc;
  *page = std::make_shared<Page>(*committed);
  markDirty(*page);
  return kOk;
}

// Descends from the root to the page of `level` whose range holds `key`. Every key is at least
// the empty key, so some separator always applies. Levels must fall by one at each step, so a
// damaged tree cannot make the descent loop.
int Pager::descendTo(ByteSpan key, std::uint8_t level, std::vector<Step>* path) {
  path->clear();
  path->reserve(kPathReserve);
  std::shared_ptr<const Page> page;
  if (const int rc = fetch(root_, &page)) return rc;
  const Record* upper = nullptr;
  while (true) {
    const std::ptrdiff_t index = lastAtOrBelow(*page, key);
    path->push_back({page, index, upper});
    if (page->level <= level) return kOk;
    if (index < 0) return corrupt(kKeyOutOfOrder);
    const auto i = static_cast<std::size_t>(index);
    if (i + 1 < page->records.size()) upper = &page->records[i + 1];
    std::shared_ptr<const Page> child;
    if (const int rc = fetch(page->children[i], &child)) return rc;
    if (child->level + 1 != page->level) return corrupt(kChildLevelMismatch);
    page = std::move(child);
  }
}

int Pager::insertRecord(const Record& record) {
  return insertRecord(Record(record));
}

int Pager::insertRecord(Record&& record) {
  if (const int rc = checkChange()) return rc;
  if (record.length() > kMaxRecordLength || record.keyLength > record.length()) {
    return corrupt(kRecordTooLong);
  }
  if (!hasTree()) {
    // The tree's creation: a root leaf holding the empty record.
    header_.changes = 1;
    std::shared_ptr<Page> root = newPage(0);
    root->records.push_back(Record{});
    root->sizeEstimate = static_cast<std::uint32_t>(computeSizeEstimate(*root));
    root_ = root->number;
    clearHint();
  }
  const ByteSpan key = record.key();
  std::shared_ptr<Page> leaf;
  // Additions in increasing key order land in the leaf of the previous insertion while the key
  // stays inside its range: no descent from the root.
  if (hintLeaf_ && compareKeys(key, hintLeaf_->records.front().key()) > 0 &&
      (!hintUpper_ || compareKeys(key, *hintUpper_) < 0)) {
    auto it = dirty_.find(hintLeaf_->number);
    if (it != dirty_.end() && it->second == hintLeaf_) leaf = hintLeaf_;
  }
  if (!leaf) {
    std::vector<Step> path;
    if (const int rc = descendTo(key, 0, &path)) return rc;
    if (path.back().page->level != 0) return corrupt(kChildLevelMismatch);
    if (const int rc = writable(path.back().page->number, &leaf)) return rc;
    hintLeaf_ = leaf;
    hintAt_ = kNoPosition;
    if (const Record* upper = path.back().upper) {
      hintUpper_.emplace(upper->key().begin(), upper->key().end());
    } else {
      hintUpper_.reset();
    }
  }
  clearReadHint();
  // An addition in increasing order goes just after the previous one (a table's data records sit
  // before its bookkeeping records, so that is rarely the leaf's end), or after the leaf's last
  // record: no search needed.
  const std::vector<Record>& records = leaf->records;
  const std::size_t n = records.size();
  std::size_t at = 0;
  if (leaf == hintLeaf_ && hintAt_ < n && compareKeys(records[hintAt_].key(), key) < 0 &&
      (hintAt_ + 1 == n || compareKeys(key, records[hintAt_ + 1].key()) < 0)) {
    at = hintAt_ + 1;
  } else {
    const bool appends = n > 0 && compareKeys(records.back().key(), key) < 0;
    at = appends ? n : static_cast<std::size_t>(lastAtOrBelow(*leaf, key) + 1);
    if (at > 0 && compareKeys(records[at - 1].key(), key) == 0) return consistency(kDuplicateKey);
  }
  leaf->sizeEstimate += recordCost(*leaf, record);
  leaf->records.insert(leaf->records.begin() + static_cast<std::ptrdiff_t>(at), std::move(record));
  if (needsSplit(*leaf)) return splitLeaf(leaf, key);
  if (leaf == hintLeaf_) hintAt_ = at;
  return kOk;
}

// Splits the leaf that just took `key` and points the insertion hint at the leaf that holds the
// key now, so that the next addition in increasing order needs no descent either. The leaf's
// range (up to hintUpper_) is shared out among the leaf itself (unless it was the root, which
// moves one level up) and the new leaves of the split: they are its level-0 pages with
// temporary numbers created since, and each one's range runs from its first key to the next
// one's first key, the last one's to the old bound.
int Pager::splitLeaf(const std::shared_ptr<Page>& leaf, ByteSpan key) {
  std::optional<Bytes> upper = std::move(hintUpper_);
  const Bytes inserted(key.begin(), key.end());
  const std::size_t firstNew = dirtyList_.size();
  clearHint();
  if (const int rc = splitIfNeeded(leaf->number)) return rc;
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
  for (std::size_t i = firstNew; i < dirtyList_.size(); ++i) {
    if (dirtyList_[i]->number < 0) consider(dirtyList_[i]);
  }
  if (!holder) return kOk;
  hintLeaf_ = holder;
  hintAt_ = static_cast<std::size_t>(lastAtOrBelow(*holder, inserted));
  if (next) {
    hintUpper_.emplace(next->key().begin(), next->key().end());
  } else {
    hintUpper_ = std::move(upper);
  }
  return kOk;
}

int Pager::insertSeparator(ByteSpan key, PageNumber child, std::uint8_t level) {
  std::vector<Step> path;
  if (const int rc = descendTo(key, level, &path)) return rc;
  if (path.back().page->level != level) return corrupt(kChildLevelMismatch);
  std::shared_ptr<Page> page;
  if (const int rc = writable(path.back().page->number, &page)) return rc;
  // The descent found the place in this page (a dirty copy has the same records).
  const auto at = static_cast<std::size_t>(path.back().index + 1);
  if (at > 0 && compareKeys(page->records[at - 1].key(), key) == 0) return consistency(kDuplicateKey);
  Record separator = keyOnly(key);
  page->sizeEstimate += recordCost(*page, separator);
  page->records.insert(page->records.begin() + static_cast<std::ptrdiff_t>(at), std::move(separator));
  page->children.insert(page->children.begin() + static_cast<std::ptrdiff_t>(at), child);
  // The page is dirty already: only a page that has grown too large needs the split's lookup.
  return needsSplit(*page) ? splitIfNeeded(page->number) : kOk;
}

int Pager::splitIfNeeded(PageNumber number) {
  std::shared_ptr<Page> page;
  if (const int rc = writable(number, &page)) return rc;
  if (!needsSplit(*page)) return kOk;
  clearHint();
  if (page->records.size() < 2) return consistency(kSplitTooFewRecords);
  std::shared_ptr<Page> target = page;
  if (number == root_) {
    // The root keeps its number: its records move into a new page Q one level down, and the
    // root holds only Q's separator. The tree grows by one level.
    std::shared_ptr<Page> q = newPage(page->level);
    q->records = std::move(page->records);
    q->children = std::move(page->children);
    q->sizeEstimate = page->sizeEstimate;
    page->records.clear();
    page->children.clear();
    page->level = static_cast<std::uint8_t>(page->level + 1);
    Record separator = keyOnly(q->records.front().key());
    page->sizeEstimate = static_cast<std::uint32_t>(kEstimateBase + recordCost(*page, separator));
    page->records.push_back(std::move(separator));
    page->children.push_back(q->number);
    target = q;
  }
  std::shared_ptr<Page> right = newPage(target->level);
  const std::size_t n = target->records.size();
  const std::size_t middle = n / 2;
  // The middle record joins the side that holds fewer records, the new page on a tie.
  const std::size_t before = middle;
  const std::size_t after = n - middle - 1;
  const std::size_t keep = before < after ? middle + 1 : middle;
  const auto split = static_cast<std::ptrdiff_t>(keep);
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
  if (const int rc = insertSeparator(rightKey, right->number, static_cast<std::uint8_t>(target->level + 1))) {
    return rc;
  }
  // Both halves are dirty (or new): they need another split only when still too large.
  if (needsSplit(*target)) {
    if (const int rc = splitIfNeeded(target->number)) return rc;
  }
  return needsSplit(*right) ? splitIfNeeded(right->number) : kOk;
}

int Pager::removeRecord(ByteSpan key, Record* removed) {
  if (const int rc = checkChange()) return rc;
  if (!hasTree() || key.empty()) return corrupt(kRemovedRecordMissing);
  clearHint();
  std::vector<Step> path;
  if (const int rc = descendTo(key, 0, &path)) return rc;
  // The leaf.
  std::shared_ptr<Page> page;
  {
    const Step& leaf = path.back();
    if (leaf.page->level != 0 || leaf.index < 0 ||
        compareKeys(leaf.page->records[static_cast<std::size_t>(leaf.index)].key(), key) != 0) {
      return consistency(kRemovedRecordMissing);
    }
    if (const int rc = writable(leaf.page->number, &page)) return rc;
    const auto i = static_cast<std::size_t>(leaf.index);
    page->sizeEstimate -= recordCost(*page, page->records[i]);
    if (removed) *removed = std::move(page->records[i]);
    page->records.erase(page->records.begin() + leaf.index);
  }
  // Climb: an empty child leaves its parent; a child whose first record changed gets a new
  // separator in place (its position cannot change: the new first key lies inside the old
  // range). Splits and frees wait until every separator is right again, because either may
  // renumber the pages of this path.
  std::vector<std::shared_ptr<Page>> emptied;
  std::vector<std::shared_ptr<Page>> grown;
  std::shared_ptr<Page> child = page;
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
      Record separator = keyOnly(child->records.front().key());
      parent->sizeEstimate =
          parent->sizeEstimate - recordCost(*parent, parent->records[i]) + recordCost(*parent, separator);
      parent->records[i] = std::move(separator);
      if (needsSplit(*parent)) grown.push_back(parent);
    } else {
      break;
    }
    child = parent;
  }
  if (child->records.empty()) return consistency(kRemovedRecordMissing);  // only the empty record remained
  if (const int rc = freePages(std::move(emptied))) return rc;
  for (const std::shared_ptr<Page>& grownPage : grown) {
    if (const int rc = splitIfNeeded(grownPage->number)) return rc;
  }
  return kOk;
}

// Frees the slots of pages taken out of the tree. A temporary page is only forgotten. Within a
// class the highest slot goes first, so the page that fills a freed slot is never one that is
// itself about to be freed.
int Pager::freePages(std::vector<std::shared_ptr<Page>> pages) {
  std::sort(pages.begin(), pages.end(), [](const auto& a, const auto& b) { return a->number > b->number; });
  Mover mover(*this);
  for (const std::shared_ptr<Page>& page : pages) {
    const PageNumber number = page->number;
    forgetDirty(page);
    if (number < 0) continue;
    const auto slot = static_cast<std::uint32_t>(number);
    cache_.erase(number);
    const std::optional<int> cls = pageClass(header_, slot);
    if (!cls) return consistency(kPageInNoRegion);
    if (const int rc = freeSlot(header_, *cls, slot, mover)) return rc;
  }
  return kOk;
}

// The parent of `page` and the index of its child entry, found by descending with the page's
// first key.
int Pager::findParent(const Page& page, std::shared_ptr<Page>* parent, std::size_t* index) {
  if (page.records.empty()) return corrupt(kSeparatorMismatch);
  std::vector<Step> path;
  const auto level = static_cast<std::uint8_t>(page.level + 1);
  if (const int rc = descendTo(page.records.front().key(), level, &path)) return rc;
  const Step& step = path.back();
  if (step.page->level != level || step.index < 0 ||
      step.page->children[static_cast<std::size_t>(step.index)] != page.number) {
    return corrupt(kSeparatorMismatch);
  }
  *index = static_cast<std::size_t>(step.index);
  return writable(step.page->number, parent);
}

// Moves the page of slot `from` to slot `to`: it becomes dirty under its new number and the
// reference to it (Root or its parent's child entry) follows.
int Pager::movePage(std::uint32_t from, std::uint32_t to) {
  if (dirty_.count(to) != 0) return consistency(kSlotTaken);
  std::shared_ptr<Page> page;
  if (const int rc = writable(from, &page)) return rc;
  return relocate(page, to);
}

// Gives a dirty page the number `to`, updating Root or its parent's child entry.
int Pager::relocate(const std::shared_ptr<Page>& page, PageNumber to) {
  const PageNumber number = page->number;
  const ParentLink* link = nullptr;
  if (number < 0 && number <= parentLinksTop_ &&
      parentLinksTop_ - number < static_cast<PageNumber>(parentLinks_.size())) {
    link = &parentLinks_[static_cast<std::size_t>(parentLinksTop_ - number)];
  }
  if (number == root_) {
    root_ = to;
  } else if (link && link->parent && link->index < link->parent->children.size() &&
             link->parent->children[link->index] == number) {
    link->parent->children[link->index] = to;
  } else {
    std::shared_ptr<Page> parent;
    std::size_t index = 0;
    if (const int rc = findParent(*page, &parent, &index)) return rc;
    parent->children[index] = to;
  }
  renumber(page, to);
  return kOk;
}

// A page with a temporary number is new in this batch, so its parent (the only page that names
// that number) is dirty too: one pass over the dirty pages finds every such parent.
void Pager::linkParents() {
  parentLinks_.clear();
  PageNumber top = 0;
  PageNumber bottom = 0;
  for (const std::shared_ptr<Page>& page : dirtyList_) {
    if (page->number >= 0) continue;
    if (top == 0 || page->number > top) top = page->number;
    if (bottom == 0 || page->number < bottom) bottom = page->number;
  }
  parentLinksTop_ = top;
  if (top == 0) return;
  parentLinks_.resize(static_cast<std::size_t>(top - bottom + 1));
  for (const std::shared_ptr<Page>& page : dirtyList_) {
    for (std::size_t i = 0; i < page->children.size(); ++i) {
      const PageNumber child = page->children[i];
      if (child >= bottom && child <= top)
        parentLinks_[static_cast<std::size_t>(top - child)] = {page.get(), i};
    }
  }
}

int Pager::removeTable(std::uint32_t table) {
  if (const int rc = checkChange()) return rc;
  if (!hasTree()) return kOk;
  Bytes prefix(4);
  putBig32(prefix.data(), table);
  std::vector<Bytes> keys;
  Bytes key = prefix;
  while (true) {
    std::optional<Record> next;
    if (const int rc = nextAfter(key, &next)) return rc;
    if (!next || next->keyLength < 4 || !std::equal(prefix.begin(), prefix.end(), next->bytes.begin())) break;
    key.assign(next->key().begin(), next->key().end());
    keys.push_back(key);
  }
  for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
    if (const int rc = removeRecord(*it, nullptr)) return rc;
  }
  return kOk;
}

}  // namespace vorka::tps
