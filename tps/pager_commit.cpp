// The pager's two-phase commit, dropping changes, cutting the file, and reloading after a
// commit that failed once its log was in force.
//
// Commit, in steps (the numbers of the comments below):
//   1  take the commit lock (shared and protected mode);
//   2  H0 = the last committed header as it stands on disk; E0 = the larger of the in-memory and
//      the committed end of data (so no slot freed by this batch lets a page be written in place
//      over blocks the committed state still uses);
//   3  encode each dirty page and give it a slot of its class when it has none or its class
//      changed (pages moved meanwhile are encoded in step 6);
//   4  compact the regions;
//   5  LogStart = LogEnd = max(new end of data, E0); Changes + 1;
//   6  each dirty page below E0 goes into the log, each one at or above E0 straight to its slot;
//   7  the new header closes the log (PagerState::kLogWritten);
//   8  any failure so far: drop every change, the file keeps its old state. Otherwise force,
//      write H0 pointing at the log at offset 0 (PagerState::kLogInForce from this write on),
//      force: from here the new state is durable;
//   9  copy the waiting pages to their slots, write the new header at 0;
//  10  force; write the header with LogStart = LogEnd = end of data and Changes + 1; force;
//  11  release the locks; read state.
// A failure from the header write of step 8 on may leave a complete log in force: the pager
// reads the file again (recovery applies the log) before any further access (failCommit).
//
// A new file first gets a valid empty header, forced, so that a crash at any moment of its
// first commit leaves a file that opens as a new, empty file.
#include <algorithm>
#include <thread>
#include <utility>

#include "platform/errors.h"
#include "platform/threads.h"
#include "tps/corruption.h"
#include "tps/format.h"
#include "tps/pager.h"
#include "tps/regions.h"

namespace vorka::tps {
namespace {

// The most bytes that one gathered write carries: large enough that a commit costs a few writes,
// small enough that the buffer stays in the cache and is not mapped afresh for every commit.
constexpr std::size_t kGatherLimit = 256 * 1024;

struct Piece {
  std::uint64_t offset;
  ByteSpan bytes;
};

// Writes `pieces` (in increasing offset order) through `write`: pieces that follow one another on
// disk go out together, up to kGatherLimit bytes per write, through `buffer`; a piece on its own
// goes out as it is. The bytes that reach each offset are the pieces' own. Returns the first
// failing code.
template <typename Write>
int writeGathered(const std::vector<Piece>& pieces, Bytes& buffer, Write&& write) {
  for (std::size_t i = 0; i < pieces.size();) {
    std::uint64_t end = pieces[i].offset + pieces[i].bytes.size();
    std::size_t size = pieces[i].bytes.size();
    std::size_t j = i + 1;
    for (; j < pieces.size() && pieces[j].offset == end && size + pieces[j].bytes.size() <= kGatherLimit;
         ++j) {
      end += pieces[j].bytes.size();
      size += pieces[j].bytes.size();
    }
    int rc = kOk;
    if (j == i + 1) {
      rc = write(pieces[i].offset, pieces[i].bytes);
    } else {
      buffer.clear();
      buffer.reserve(size);  // the group's size is known: the buffer grows at most once
      for (std::size_t k = i; k < j; ++k)
        buffer.insert(buffer.end(), pieces[k].bytes.begin(), pieces[k].bytes.end());
      rc = write(pieces[i].offset, ByteSpan(buffer));
    }
    if (rc != kOk) return rc;
    i = j;
  }
  return kOk;
}

bool byOffset(const Piece& a, const Piece& b) {
  return a.offset < b.offset;
}

constexpr std::size_t kParallelEncodeFrom = Pager::kParallelCommitFrom;
constexpr unsigned kMaxEncodeWorkers = 4;

// Encodes pages[k] into (*images)[k], with its status in (*statuses)[k], for every k below
// images->size(). encodePage only reads its page, so with many pages the list is cut into
// contiguous parts encoded at once, each by its own thread with its own buffers; every worker
// writes only the elements of its part. A worker that cannot be started leaves its part to the
// calling thread. The results are those of encoding the pages one after another.
void encodeAll(const std::vector<std::shared_ptr<Page>>& pages, std::vector<EncodedPage>* images,
               std::vector<int>* statuses) {
  const std::size_t count = images->size();
  const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t parts = count < kParallelEncodeFrom ? 1 : std::min(hardware, kMaxEncodeWorkers);
  // Each worker takes the room of its images and buffers itself, from its own thread's heap, so
  // that the page faults of fresh memory are spread over the workers too. (Taking it all on the
  // calling thread first cost a fresh process more than the encoding: a page fault for every
  // image's first bytes, in turn, on one thread.)
  std::vector<EncodeBuffers> buffers(parts);
  platform::runParts(parts, [&](std::size_t part) {
    for (std::size_t k = count * part / parts; k < count * (part + 1) / parts; ++k) {
      (*statuses)[k] = encodePage(*pages[k], &(*images)[k], &buffers[part]);
    }
  });
}

// Lets go of pages on a thread of its own, which is joined when the object goes: a large commit
// frees the pages the cache does not keep while it waits for the disk to take its writes. When
// no thread can be started they are let go of at once, on the calling thread.
class PageRelease {
 public:
  template <typename Held>
  void start(Held&& held) {
    // When no thread starts, the pages go with the callable at the end of this statement.
    (void)platform::startThread(&thread_,
                                [pages = std::forward<Held>(held)]() mutable { Held().swap(pages); });
  }

 private:
  std::jthread thread_;
};

}  // namespace

int Pager::writeAll(std::uint64_t offset, ByteSpan bytes) {
  std::size_t done = 0;
  if (const int rc = file_.write(offset, bytes.data(), bytes.size(), &done)) return rc;
  return done == bytes.size() ? static_cast<int>(kOk) : static_cast<int>(kAccessDenied);
}

void Pager::releaseWriteLocks() {
  if (locks_) locks_->releaseWriterByte();
}

void Pager::dropChanges() {
  parentLinks_.clear();
  dirty_.clear();
  dirtyList_.clear();
  header_ = committed_;
  root_ = committed_.root;
  tree_.forgetInsertLeaf();
  tree_.forgetWalkLeaf();
  if (inWriteState()) state_ = PagerState::kReading;
  releaseWriteLocks();
}

// Reads the file again after a commit that failed once its log may have been in force; the
// state that the file then holds is the one in force. kReloadPending when it cannot be read.
int Pager::reload() {
  dirty_.clear();
  dirtyList_.clear();
  tree_.forgetInsertLeaf();
  dropCache();
  state_ = PagerState::kFailedLate;  // loadHeader's recovery searches the tree: no second reload
  bool isNew = false;
  const int rc = loadHeader(&isNew);
  releaseWriteLocks();
  if (rc != kOk) {
    state_ = PagerState::kReloadPending;
    return rc;
  }
  isNew_ = isNew;
  return kOk;
}

int Pager::commit() {
  // The outcome of the commit before is forgotten, before and after a reload it still owed.
  auto forgetLastCommit = [this] {
    if (state_ == PagerState::kFailedEarly || state_ == PagerState::kFailedLate)
      state_ = PagerState::kReading;
  };
  forgetLastCommit();
  if (const int rc = ready()) return rc;
  forgetLastCommit();
  if (!inWriteState()) return kOk;
  if (dirtyList_.empty()) {
    state_ = PagerState::kReading;
    releaseWriteLocks();
    return kOk;
  }
  if (locks_) {
    if (const int rc = locks_->takeCommitLock()) {
      dropChanges();
      return rc;
    }
  }
  const int rc = commitLocked();
  if (locks_) locks_->releaseCommitLock();
  releaseWriteLocks();
  return rc;
}

// A failed commit, by the state it reached (the table at PagerState).
//   Before kLogInForce: the old state holds, on disk and in memory; every change is dropped.
//   From kLogInForce on: the header pointing at the log may or may not have reached the disk,
//   so the file is read again (recovery completes a log in force) and the state it holds tells
//   which one stands. When it cannot be read the commit counts as late: its changes may be in
//   force, and the next access retries the reading; the header at offset 0 alone then tells
//   whether they are durable (kLogPending) or nothing shows it (kReloadPending).
int Pager::failCommit(int code) {
  if (state_ != PagerState::kLogInForce) {
    if (status_ == 0) {
      dropChanges();
      cache_.clear();
      state_ = PagerState::kFailedEarly;
    }
    return code;
  }
  const std::uint32_t changesBefore = committed_.changes;
  if (reload() == kOk) {
    if (committed_.changes == changesBefore) state_ = PagerState::kFailedEarly;
    return code;
  }
  // Read without recording a corruption: the file's data may be sound and only unreachable now.
  Bytes image(kHeaderSize);
  std::size_t done = 0;
  Header onDisk;
  if (file_.read(0, image.data(), image.size(), &done) == kOk && done == image.size() &&
      parseHeader(image, &onDisk) == kOk &&
      (onDisk.logStart != onDisk.logEnd || onDisk.changes > changesBefore)) {
    state_ = PagerState::kLogPending;
  }
  return code;
}

int Pager::commitLocked() {
  if (isNew_) {
    // A header cut short would make the file invalid: take the file back to length 0, where it
    // is new again.
    int rc = writeAll(0, serializeHeader(committed_));
    if (rc == kOk) rc = file_.sync();
    if (rc != kOk) {
      (void)file_.truncate(0);
      return failCommit(rc);
    }
  }
  // 2.
  Header h0 = committed_;
  const std::uint64_t e0 = std::max(endOfData(header_), endOfData(committed_));

  // 3.
  Mover mover(*this);
  linkParents();
  struct Unlink {
    Pager& pager;
    ~Unlink() { pager.parentLinks_.clear(); }
  } unlink{*this};
  // images[k] is the image of dirtyList_[k]: slot moves only append to the list (a clean page
  // that moves becomes dirty), so the pages changed before the commit keep their places.
  // The pages are encoded before any gets its slot: a page's image depends only on its records,
  // its own number and its children, and the last two are written into the image again in step 6.
  const std::size_t firstChanged = dirtyList_.size();
  std::vector<EncodedPage> images(firstChanged);
  std::vector<int> statuses(firstChanged, kNoCorruption);
  encodeAll(dirtyList_, &images, &statuses);
  EncodeBuffers buffers;
  for (std::size_t k = 0; k < firstChanged; ++k) {
    const std::shared_ptr<Page> page = dirtyList_[k];  // held: the list may grow meanwhile
    if (statuses[k] != kNoCorruption) return failCommit(consistency(statuses[k]));
    const int cls = images[k].blocks;
    if (page->number >= 0) {
      const auto slot = static_cast<std::uint32_t>(page->number);
      const std::optional<int> current = pageClass(header_, slot);
      if (!current) return failCommit(consistency(kPageInNoRegion));
      if (*current == cls) continue;
      if (const int rc = relocate(page, nextTemporary_--)) return failCommit(rc);
      if (const int rc = freeSlot(header_, *current, slot, mover)) return failCommit(rc);
    }
    std::uint32_t slot = 0;
    if (const int rc = allocateSlot(header_, cls, mover, &slot)) return failCommit(rc);
    if (const int rc = relocate(page, slot)) return failCommit(rc);
  }
  // 4.
  if (const int rc = compactRegions(header_, mover)) return failCommit(rc);
  if (root_ < 0 || checkRegions(header_) != kOk) return failCommit(consistency(kBadHeaderRegions));

  // 5.
  const std::uint64_t logStart = std::max(endOfData(header_), e0);
  std::uint64_t logEnd = logStart;
  header_.root = static_cast<std::uint32_t>(root_);
  header_.changes += 1;

  // 6.
  std::vector<Piece> waiting;  // pages in the log, for step 9
  std::vector<Piece> inPlace;  // pages at or above E0, written to their slots now
  std::vector<Piece> log;      // the log's entries, from LogStart on
  waiting.reserve(dirtyList_.size());
  inPlace.reserve(dirtyList_.size());
  log.reserve(dirtyList_.size() + 1);
  images.reserve(dirtyList_.size());  // the pieces below point into the images
  for (std::size_t k = 0; k < dirtyList_.size(); ++k) {
    const std::shared_ptr<Page>& page = dirtyList_[k];
    if (k == images.size()) {
      // A page that became dirty by moving to another slot.
      images.emplace_back();
      if (const int status = encodePage(*page, &images.back(), &buffers))
        return failCommit(consistency(status));
    }
    Bytes& image = images[k].image;
    const std::optional<int> cls =
        page->number >= 0 ? pageClass(header_, static_cast<std::uint32_t>(page->number)) : std::nullopt;
    if (!cls || *cls != images[k].blocks) return failCommit(consistency(kStoredSizeNotClass));
    for (std::size_t i = 0; i < page->children.size(); ++i) {
      if (page->children[i] < 0) return failCommit(consistency(kPageInNoRegion));
      putLittle32(image.data() + kPageHeadSize + kChildEntrySize * i,
                  static_cast<std::uint32_t>(page->children[i]));
    }
    const auto number = static_cast<std::uint32_t>(page->number);
    setImageOffset(image, number);
    const std::uint64_t offset = pageOffset(number);
    if (offset < e0) {
      log.push_back({logEnd, image});
      logEnd += image.size();
      waiting.push_back({offset, image});
    } else {
      inPlace.push_back({offset, image});
    }
  }
  // Pages in adjacent slots go out together: a commit costs a few large writes, not one per page.
  Bytes gathered;
  auto write = [this](std::uint64_t offset, ByteSpan bytes) { return writeAll(offset, bytes); };
  std::sort(inPlace.begin(), inPlace.end(), byOffset);
  if (const int rc = writeGathered(inPlace, gathered, write)) return failCommit(rc);
  // 7. The log's page copies and, as its last entry, the new header.
  logEnd += kHeaderSize;
  if (logEnd > 0xFFFFFFFFull) return failCommit(consistency(kBadHeaderRegions));
  header_.logStart = static_cast<std::uint32_t>(logStart);
  header_.logEnd = static_cast<std::uint32_t>(logEnd);
  const Bytes newHeader = serializeHeader(header_);
  log.push_back({logEnd - kHeaderSize, newHeader});
  if (const int rc = writeGathered(log, gathered, write)) return failCommit(rc);
  state_ = PagerState::kLogWritten;

  // The pages are not read again: the cache takes them now rather than in step 11 (a failure from
  // here on empties the cache and forgets the changes all the same), and with many pages the ones
  // it does not keep are freed on another thread while the forces below wait for the disk.
  for (const std::shared_ptr<Page>& page : dirtyList_) cache_.insert(page);
  tree_.forgetInsertLeaf();
  PageRelease release;
  if (dirtyList_.size() >= kParallelEncodeFrom) {
    release.start(std::make_pair(std::move(dirtyList_), std::move(dirty_)));
    dirtyList_.clear();
    dirty_.clear();
  }

  // 8.
  if (const int rc = file_.sync()) return failCommit(rc);
  h0.logStart = header_.logStart;
  h0.logEnd = header_.logEnd;
  state_ = PagerState::kLogInForce;
  if (const int rc = writeAll(0, serializeHeader(h0))) return failCommit(rc);
  if (const int rc = file_.sync()) return failCommit(rc);

  // 9.
  std::sort(waiting.begin(), waiting.end(), byOffset);
  if (const int rc = writeGathered(waiting, gathered, write)) return failCommit(rc);
  if (const int rc = writeAll(0, newHeader)) return failCommit(rc);

  // 10.
  if (const int rc = file_.sync()) return failCommit(rc);
  Header settled = header_;
  const auto end = static_cast<std::uint32_t>(endOfData(settled));
  settled.logStart = end;
  settled.logEnd = end;
  settled.changes += 1;
  if (const int rc = writeAll(0, serializeHeader(settled))) return failCommit(rc);
  if (const int rc = file_.sync()) return failCommit(rc);

  // 11.
  header_ = settled;
  committed_ = settled;
  dirty_.clear();
  dirtyList_.clear();
  tree_.forgetWalkLeaf();
  state_ = PagerState::kReading;
  isNew_ = false;
  return kOk;
}

int Pager::cut() {
  if (const int rc = ready()) return rc;
  if (!dirtyList_.empty()) return corrupt(kChangeWithoutWrite);
  if (!writeAccess_) return kOk;
  std::uint64_t length = 0;
  if (const int rc = file_.length(&length)) return rc;
  if (length == 0) return kOk;
  // In shared mode another process may have committed since: cut at the end of data on disk,
  // under the writer byte so that no commit is under way.
  const bool shared = locking_ == Locking::kShared;
  if (shared) {
    locks_->releaseReaderSlot();
    if (const int rc = locks_->takeWriterByte()) return rc;
    if (const int rc = refreshHeader()) {
      locks_->releaseWriterByte();
      return rc;
    }
  }
  int rc = kOk;
  const std::uint64_t end = endOfData(committed_);
  if (committed_.logStart == committed_.logEnd && committed_.logStart == end && length > end) {
    rc = file_.truncate(end);
  }
  if (shared) locks_->releaseWriterByte();
  return rc;
}

}  // namespace vorka::tps
