#include "tps/pager.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "platform/errors.h"
#include "tps/corruption.h"
#include "tps/format.h"

namespace vorka::tps {
namespace {

std::uint64_t roundUpToBlock(std::uint64_t size) {
  return (size + kBlockSize - 1) / kBlockSize * kBlockSize;
}

// Index of the last record of `page` whose key is <= key (strictly below with `strict`), or -1.
std::ptrdiff_t lastAtOrBelow(const Page& page, ByteSpan key, bool strict) {
  auto it = std::partition_point(page.records.begin(), page.records.end(), [&](const Record& r) {
    const int c = compareKeys(r.key(), key);
    return strict ? c < 0 : c <= 0;
  });
  return (it - page.records.begin()) - 1;
}

struct LogCopy {
  std::uint64_t target = 0;
  std::uint64_t size = 0;  // rounded up to whole blocks
  std::uint64_t at = 0;
};

}  // namespace

// One step of a descent: the page, the index of the record taken in it, and the key below
// which every record of the page must lie (an ancestor's next separator; null for none).
struct Pager::Path {
  struct Step {
    std::shared_ptr<const Page> page;
    std::ptrdiff_t index = -1;
    const Record* upperBound = nullptr;
  };
  std::vector<Step> steps;
};

Pager::Pager(platform::File& file, bool writeAccess, Locking locking)
    : file_(file), writeAccess_(writeAccess), locking_(locking), hint_(std::make_unique<Path>()) {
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

int Pager::checkChild(const Page& parent, std::size_t index, const Page& child,
                      const Record* upperBound) const {
  if (child.level + 1 != parent.level) return kChildLevelMismatch;
  if (child.records.empty() || compareKeys(child.records.front().key(), parent.records[index].key()) != 0) {
    return kSeparatorMismatch;
  }
  if (upperBound && compareKeys(child.records.back().key(), upperBound->key()) >= 0) return kKeyOutOfOrder;
  return kNoCorruption;
}

// Reads child `index` of the last step's page and appends it to the path, with the checks.
int Pager::stepDown(Path* path, std::size_t index) {
  Path::Step& parentStep = path->steps.back();
  parentStep.index = static_cast<std::ptrdiff_t>(index);
  const Page& parent = *parentStep.page;
  const Record* upper =
      index + 1 < parent.records.size() ? &parent.records[index + 1] : parentStep.upperBound;
  const PageNumber childNumber = parent.children[index];
  std::shared_ptr<const Page> child;
  if (const int rc = fetch(childNumber, &child)) return rc;
  if (const int status = checkChild(parent, index, *child, upper)) return corrupt(status);
  path->steps.push_back({std::move(child), -1, upper});
  return kOk;
}

int Pager::descend(ByteSpan key, bool strict, Path* path) {
  path->steps.clear();
  if (status_ != 0) return kFileSystemError;
  std::shared_ptr<const Page> root;
  if (const int rc = fetch(root_, &root)) return rc;
  path->steps.push_back({std::move(root), -1, nullptr});
  while (true) {
    Path::Step& step = path->steps.back();
    const std::ptrdiff_t index = lastAtOrBelow(*step.page, key, strict);
    if (step.page->level == 0 || index < 0) {
      step.index = index;
      return kOk;
    }
    if (const int rc = stepDown(path, static_cast<std::size_t>(index))) return rc;
  }
}

int Pager::find(ByteSpan key, std::optional<Record>* record) {
  record->reset();
  if (const int rc = ready()) return rc;
  if (!hasTree()) return kOk;
  Path path;
  if (const int rc = descend(key, false, &path)) return rc;
  const Path::Step& leaf = path.steps.back();
  if (leaf.page->level != 0 || leaf.index < 0) return kOk;
  const Record& candidate = leaf.page->records[static_cast<std::size_t>(leaf.index)];
  if (compareKeys(candidate.key(), key) == 0) *record = candidate;
  return kOk;
}

int Pager::nextAfter(ByteSpan key, std::optional<Record>* record) {
  record->reset();
  if (const int rc = ready()) return rc;
  if (!hasTree()) return kOk;
  // Walking asks for the record after the one just returned: answer from the leaf of the last
  // descent while the key lies inside it. Its records are exactly the tree's records of that
  // key range, and its path was checked when it was read.
  if (!hint_->steps.empty()) {
    const Page& leaf = *hint_->steps.back().page;
    if (!leaf.records.empty() && compareKeys(leaf.records.front().key(), key) <= 0) {
      const std::ptrdiff_t index = lastAtOrBelow(leaf, key, false) + 1;
      if (static_cast<std::size_t>(index) < leaf.records.size()) {
        *record = leaf.records[static_cast<std::size_t>(index)];
        return kOk;
      }
    }
  }
  Path& path = *hint_;
  if (const int rc = descend(key, false, &path)) {
    hint_->steps.clear();
    return rc;
  }
  // Climb to the deepest page with a record after the one taken, then go down its leftmost
  // path. At the leaf itself the record after the index is the answer.
  while (!path.steps.empty()) {
    Path::Step& step = path.steps.back();
    const auto next = static_cast<std::size_t>(step.index + 1);
    if (next < step.page->records.size()) {
      if (step.page->level == 0) {
        *record = step.page->records[next];
        return kOk;
      }
      if (const int rc = stepDown(&path, next)) {
        hint_->steps.clear();
        return rc;
      }
      while (path.steps.back().page->level > 0) {
        if (const int rc = stepDown(&path, 0)) {
          hint_->steps.clear();
          return rc;
        }
      }
      path.steps.back().index = 0;
      *record = path.steps.back().page->records.front();
      return kOk;
    }
    path.steps.pop_back();
  }
  return kOk;
}

int Pager::previousBefore(ByteSpan key, std::optional<Record>* record) {
  record->reset();
  if (const int rc = ready()) return rc;
  if (!hasTree()) return kOk;
  Path path;
  if (const int rc = descend(key, true, &path)) return rc;
  const Path::Step& leaf = path.steps.back();
  if (leaf.page->level != 0 || leaf.index < 0) return kOk;
  const Record& candidate = leaf.page->records[static_cast<std::size_t>(leaf.index)];
  if (candidate.length() == 0) return kOk;  // the empty record is never reported
  *record = candidate;
  return kOk;
}

int Pager::walkPage(PageNumber number, const Page* parent, std::size_t index, const Record* upperBound,
                    std::unordered_set<PageNumber>* seen, const std::function<int(const Record&)>& visit) {
  if (!seen->insert(number).second) return corrupt(kPageReachedTwice);
  std::shared_ptr<const Page> page;
  if (const int rc = fetch(number, &page)) return rc;
  if (parent) {
    if (const int status = checkChild(*parent, index, *page, upperBound)) return corrupt(status);
  }
  if (page->level == 0) {
    for (const Record& r : page->records) {
      if (const int rc = visit(r)) return rc;
    }
    return kOk;
  }
  for (std::size_t i = 0; i < page->records.size(); ++i) {
    const Record* upper = i + 1 < page->records.size() ? &page->records[i + 1] : upperBound;
    if (const int rc = walkPage(page->children[i], page.get(), i, upper, seen, visit)) {
      return rc;
    }
  }
  return kOk;
}

int Pager::walkTree(const std::function<int(const Record&)>& visit) {
  if (const int rc = ready()) return rc;
  if (!hasTree()) return kOk;
  std::unordered_set<PageNumber> seen;
  return walkPage(root_, nullptr, 0, nullptr, &seen, visit);
}

void Pager::clearReadHint() {
  hint_->steps.clear();
}

void Pager::dropCache() {
  hint_->steps.clear();
  cache_.clear();
}

}  // namespace vorka::tps
