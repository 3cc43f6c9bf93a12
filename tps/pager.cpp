#include "tps/pager.h"

#include <algorithm>
#include <vector>

#include "platform/errors.h"
#include "tps/corruption.h"
#include "tps/format.h"

namespace vorka::tps {
namespace {

std::uint64_t roundUpToBlock(std::uint64_t size) {
  return (size + kBlockSize - 1) / kBlockSize * kBlockSize;
}

struct LogCopy {
  std::uint64_t target = 0;
  std::uint64_t size = 0;  // rounded up to whole blocks
  std::uint64_t at = 0;
};

}  // namespace

Pager::Pager(platform::File& file, bool writeAccess, Locking locking)
    : file_(file), writeAccess_(writeAccess), locking_(locking) {
  // The platform's byte-range locks are exclusive locks, which a descriptor without write
  // access cannot take: such an opener reads without locks (in shared mode it still re-reads the
  // header at each access).
  if (locking_ != Locking::kExclusive && writeAccess_) locks_ = std::make_unique<FileLocks>(file_);
}

Pager::~Pager() = default;

int Pager::corrupt(int status) {
  if (status_ == 0) status_ = status;
  return kFileSystemError;
}

int Pager::readExact(std::uint64_t offset, std::size_t size, Bytes* out) {
  out->resize(size);
  std::size_t done = 0;
  if (file_.read(offset, out->data(), size, &done) != kOk) return corrupt(kReadFailed);
  if (done != size) return corrupt(kShortRead);
  return kOk;
}

int Pager::open() {
  bool isNew = false;
  if (const int rc = loadHeader(&isNew)) return rc;
  isNew_ = isNew;
  return kOk;
}

// Reads the header at offset 0 into header_ and completes or reads through a pending log; the
// result becomes the committed state. A zero-length file gets the new file's header.
int Pager::loadHeader(bool* isNew) {
  std::uint64_t length = 0;
  if (const int rc = file_.length(&length)) return rc;
  logCopies_.clear();
  recovery_ = Recovery::kNone;
  *isNew = length == 0;
  if (length == 0) {
    header_ = newFileHeader();
  } else {
    Bytes image(kHeaderSize);
    std::size_t done = 0;
    if (file_.read(0, image.data(), image.size(), &done) != kOk) return corrupt(kReadFailed);
    image.resize(done);
    if (const int rc = parseHeader(image, &header_)) return rc;
    if (header_.logStart != header_.logEnd) {
      if (const int rc = recoverLocked()) return rc;
    }
    if (checkRegions(header_) != kOk) return corrupt(kBadHeaderRegions);
  }
  committed_ = header_;
  root_ = header_.root;
  return kOk;
}

// Recovery that changes the file runs under the writer byte and the commit lock when other
// processes may share the file; the header is read again under them, since another process may
// have completed the log meanwhile.
int Pager::recoverLocked() {
  if (!writeAccess_ || !locks_) return recover();
  const bool hadReader = locks_->holdsReaderSlot();
  locks_->releaseReaderSlot();
  const bool hadWriter = locks_->holdsWriterByte();
  int rc = locks_->takeWriterByte();
  if (rc == kOk) rc = locks_->takeCommitLock();
  if (rc == kOk) {
    Bytes image;
    rc = readExact(0, kHeaderSize, &image);
    if (rc == kOk) rc = parseHeader(image, &header_);
    if (rc == kOk && header_.logStart != header_.logEnd) rc = recover();
  }
  locks_->releaseCommitLock();
  if (!hadWriter) locks_->releaseWriterByte();
  if (hadReader) {
    if (const int taken = locks_->takeReaderSlot(); rc == kOk) rc = taken;
  }
  return rc;
}

int Pager::recover() {
  std::uint64_t fileLength = 0;
  if (file_.length(&fileLength) != kOk) return corrupt(kReadFailed);

  // Scan. Each copy advances the scan by at least one block, and a copy must lie wholly in
  // the file, so the scan ends after at most fileLength / 256 steps.
  std::vector<LogCopy> copies;
  bool complete = true;
  Bytes block(kHeaderSize);
  for (std::uint64_t p = header_.logStart; p != header_.logEnd;) {
    if (p > header_.logEnd) {
      complete = false;
      break;
    }
    std::size_t done = 0;
    if (file_.read(p, block.data(), block.size(), &done) != kOk) return corrupt(kReadFailed);
    if (done < kHeaderSize) {
      complete = false;
      break;
    }
    LogCopy copy;
    copy.target = getLittle32(ByteSpan(block).subspan(kPageOffsetField));
    const std::uint16_t size = getLittle16(ByteSpan(block).subspan(kStoredSizeOffset));
    copy.size = roundUpToBlock(size);
    copy.at = p;
    if (size == 0 || size > kMaxPageSize || p + copy.size > fileLength) {
      complete = false;
      break;
    }
    copies.push_back(copy);
    p += copy.size;
  }
  const Header oldHeader = header_;
  Header newHeader;
  if (complete) {
    // A finished log: it must end in a valid header copy, and every page copy must land on a
    // slot of the new state with the size of that slot's class.
    if (copies.empty() || copies.back().target != 0) return corrupt(kLogOutsideFile);
    Bytes image;
    if (const int rc = readExact(copies.back().at, kHeaderSize, &image)) return rc;
    if (parseHeader(image, &newHeader) != kOk ||
        getLittle16(ByteSpan(image).subspan(kHeaderSizeField)) != kHeaderSize ||
        checkRegions(newHeader) != kOk) {
      return corrupt(kLogOutsideFile);
    }
    // The log lies after the new state's data, so copying it can never overwrite it.
    const std::uint64_t newEnd = endOfData(newHeader);
    if (header_.logStart < newEnd) return corrupt(kLogOutsideFile);
    for (const LogCopy& copy : copies) {
      if (copy.target == 0) {
        if (copy.size != kHeaderSize) return corrupt(kLogOutsideFile);
        continue;
      }
      if (copy.target < kHeaderSize || (copy.target - kHeaderSize) % kBlockSize != 0 ||
          copy.target + copy.size > newEnd) {
        return corrupt(kLogOutsideFile);
      }
      const auto page = static_cast<std::uint32_t>((copy.target - kHeaderSize) / kBlockSize);
      const std::optional<int> cls = pageClass(newHeader, page);
      if (!cls || static_cast<std::uint64_t>(*cls) * kBlockSize != copy.size) return corrupt(kLogOutsideFile);
    }
    // Look for the transaction marker in the new state, reading through the log.
    header_ = newHeader;
    root_ = header_.root;
    for (const LogCopy& copy : copies) {
      if (copy.target != 0) logCopies_[copy.target] = copy.at;
    }
    std::optional<Record> marker;
    const Bytes markerKey = transactionMarkerKey();
    if (const int rc = find(markerKey, &marker)) return rc;
    cache_.clear();
    if (marker) {
      complete = false;
      header_ = oldHeader;
      root_ = header_.root;
      logCopies_.clear();
    }
  }

  if (!writeAccess_) {
    recovery_ = complete ? Recovery::kReadThrough : Recovery::kIgnored;
    return kOk;
  }

  // With write access the log is completed or discarded on disk.
  logCopies_.clear();
  Header settled = complete ? newHeader : oldHeader;
  if (checkRegions(settled) != kOk) return corrupt(kBadHeaderRegions);
  auto writeAll = [&](std::uint64_t offset, ByteSpan bytes) {
    std::size_t done = 0;
    if (const int rc = file_.write(offset, bytes.data(), bytes.size(), &done)) return rc;
    return done == bytes.size() ? static_cast<int>(kOk) : static_cast<int>(kAccessDenied);
  };
  if (complete) {
    Bytes image;
    for (const LogCopy& copy : copies) {
      if (copy.target == 0) continue;
      if (const int rc = readExact(copy.at, static_cast<std::size_t>(copy.size), &image)) return rc;
      if (const int rc = writeAll(copy.target, image)) return rc;
    }
    if (const int rc = file_.sync()) return rc;
  }
  const auto end = static_cast<std::uint32_t>(endOfData(settled));
  settled.logStart = end;
  settled.logEnd = end;
  settled.changes += 1;
  if (const int rc = writeAll(0, serializeHeader(settled))) return rc;
  if (const int rc = file_.sync()) return rc;
  header_ = settled;
  recovery_ = complete ? Recovery::kApplied : Recovery::kDiscarded;
  return kOk;
}

int Pager::readPage(std::uint32_t number, std::shared_ptr<const Page>* page) {
  if (const int rc = ready()) return rc;
  return fetch(number, page);
}

// A page as the writer sees it: a changed or new page from the dirty set, otherwise the
// committed page through the cache.
int Pager::fetch(PageNumber number, std::shared_ptr<const Page>* page) {
  if (status_ != 0) return kFileSystemError;
  if (!dirty_.empty()) {
    if (auto it = dirty_.find(number); it != dirty_.end()) {
      *page = it->second;
      return kOk;
    }
  }
  if (number < 0 || number > 0xFFFFFFFF) return corrupt(kPageInNoRegion);
  if (std::shared_ptr<Page> cached = cache_.find(number)) {
    *page = std::move(cached);
    return kOk;
  }
  const std::optional<int> cls = pageClass(header_, static_cast<std::uint32_t>(number));
  if (!cls) return corrupt(kPageInNoRegion);
  std::uint64_t offset = pageOffset(static_cast<std::uint32_t>(number));
  if (!logCopies_.empty()) {
    if (auto it = logCopies_.find(offset); it != logCopies_.end()) offset = it->second;
  }
  Bytes image;
  if (const int rc = readExact(offset, static_cast<std::size_t>(*cls) * kBlockSize, &image)) return rc;
  auto decoded = std::make_shared<Page>();
  if (const int status = decodePage(image, *cls, number, decoded.get())) return corrupt(status);
  cache_.insert(decoded);
  *page = std::move(decoded);
  return kOk;
}

int Pager::find(ByteSpan key, std::optional<Record>* record) {
  record->reset();
  if (const int rc = ready()) return rc;
  if (!hasTree()) return kOk;
  return tree_.find(key, record);
}

int Pager::nextAfter(ByteSpan key, std::optional<Record>* record) {
  record->reset();
  const Record* next = nullptr;
  const int rc = nextAfter(key, &next);
  if (next) *record = *next;
  return rc;
}

int Pager::nextAfter(ByteSpan key, const Record** record) {
  *record = nullptr;
  if (const int rc = ready()) return rc;
  if (!hasTree()) return kOk;
  return tree_.nextAfter(key, record);
}

int Pager::previousBefore(ByteSpan key, std::optional<Record>* record) {
  record->reset();
  if (const int rc = ready()) return rc;
  if (!hasTree()) return kOk;
  return tree_.previousBefore(key, record);
}

int Pager::walkTree(const std::function<int(const Record&)>& visit) {
  if (const int rc = ready()) return rc;
  if (!hasTree()) return kOk;
  return tree_.walk(visit);
}

void Pager::dropCache() {
  tree_.forgetWalkLeaf();
  cache_.clear();
}

bool Pager::inWriteState() const {
  return state_ == PagerState::kWriting || state_ == PagerState::kLogWritten ||
         state_ == PagerState::kLogInForce;
}

int Pager::ready() {
  if (status_ != 0) return kFileSystemError;
  if (state_ == PagerState::kLogPending || state_ == PagerState::kReloadPending) return reload();
  return kOk;
}

int Pager::consistency(int status) {
  dropChanges();
  return corrupt(status);
}

int Pager::checkChange() {
  if (const int rc = ready()) return rc;
  if (!inWriteState()) return corrupt(kChangeWithoutWrite);
  return kOk;
}

int Pager::beginAccess() {
  if (const int rc = ready()) return rc;
  if (locking_ != Locking::kShared || inWriteState()) return kOk;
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
  if (inWriteState()) return kOk;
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
  state_ = PagerState::kWriting;
  return kOk;
}

int Pager::issueNumber(std::uint32_t* number) {
  if (const int rc = checkChange()) return rc;
  if (const int status = tps::issueNumber(header_, number)) return corrupt(status);
  return kOk;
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
  tree_.forgetWalkLeaf();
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

int Pager::insertRecord(const Record& record) {
  return insertRecord(Record(record));
}

int Pager::insertRecord(Record&& record) {
  if (const int rc = checkChange()) return rc;
  if (record.length() > kMaxRecordLength || record.keyLength > record.length()) {
    return corrupt(kRecordTooLong);
  }
  if (!hasTree()) {
    header_.changes = 1;
    root_ = tree_.create();
  }
  return tree_.insert(std::move(record));
}

int Pager::removeRecord(ByteSpan key, Record* removed) {
  if (const int rc = checkChange()) return rc;
  if (!hasTree()) return corrupt(kRemovedRecordMissing);
  return tree_.remove(key, removed);
}

int Pager::removeTable(std::uint32_t table) {
  if (const int rc = checkChange()) return rc;
  if (!hasTree()) return kOk;
  return tree_.removeTable(table);
}

bool Pager::isChangedCopy(const std::shared_ptr<Page>& page) const {
  auto it = dirty_.find(page->number);
  return it != dirty_.end() && it->second == page;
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
    if (const int rc = tree_.findParent(*page, &parent, &index)) return rc;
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

}  // namespace vorka::tps
