// A TPS file's pages: the header check at open, recovery of a pending commit log, pages read
// through the cache with every structural check, the changed pages of a write batch and their
// slots, and the two-phase commit (pager_commit.cpp). The tree over these pages is tps/tree.h;
// the pager's searches and changes pass through to it once the pager is ready for them.
//
// Results: an int code, 0 for success; kFileSystemError (90) for a corruption, whose status
// the pager keeps (corruptionStatus()) and which makes every later call fail with 90 at once;
// kInvalidDataFile (36) from open() for a file that is not a TPS file. "None" is not an error:
// a search that finds nothing returns 0 with an empty optional.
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
#include <unordered_map>
#include <vector>

#include "platform/file_system.h"
#include "tps/header.h"
#include "tps/locks.h"
#include "tps/page.h"
#include "tps/page_cache.h"
#include "tps/record.h"
#include "tps/regions.h"
#include "tps/tree.h"

namespace vorka::tps {

// The states of a pager and the events that move it. A corruption (corruptionStatus() != 0)
// stands above them all: from then on every call fails with 90 and nothing more is written.
//
//   state           what the file and the pager hold        event                        next
//   kReading        the committed state, nothing changed   enterWriteState()            kWriting
//   kWriting        changes in memory only                 commit(), nothing changed    kReading
//                                                          commit() writes log, copy    kLogWritten
//                                                          dropChanges()                kReading
//                                                          a write fails                kFailedEarly
//   kLogWritten     the log and its header copy written,   the header at 0 is about     kLogInForce
//                   the header at 0 still the old one      to point at the log
//                                                          a write or force fails       kFailedEarly
//   kLogInForce     the header at 0 may point at the log:  the log copied, header        kReading
//                   the new state is durable               settled and forced
//                                                          a write or force fails:
//                                                            read again, new state      kFailedLate
//                                                            read again, old state      kFailedEarly
//                                                            reading again fails, the
//                                                            header at 0 shows the log  kLogPending
//                                                            reading again fails        kReloadPending
//   kFailedEarly    read state; the last commit's changes  enterWriteState()            kWriting
//                   are dropped, the old state stands      commit()                     kReading
//   kFailedLate     read state; the last commit failed but enterWriteState()            kWriting
//                   its new state stands (the log was      commit()                     kReading
//                   applied when the file was read again)
//   kLogPending     the last commit failed late, its new   any access reads it again    kFailedLate
//                   state is durable (the header at 0      (its failure stays here)
//                   points at its log, or a later header
//                   is in place), the file not completed
//   kReloadPending  the last commit failed late and the    any access reads it again    kFailedLate
//                   file could not be read again, nor      (its failure stays here)
//                   its header
//
// Recovery at open and on re-reading is the same table seen from the disk: a log that the header
// at 0 points at is complete (kLogInForce was reached) and is applied; one cut short was never
// pointed at (the crash came before kLogInForce) and is discarded (see Pager::recovery()).
enum class PagerState : std::uint8_t {
  kReading,
  kWriting,
  kLogWritten,
  kLogInForce,
  kFailedEarly,
  kFailedLate,
  kLogPending,
  kReloadPending,
};

class Pager final : private TreePages {
 public:
  // How other processes are coordinated (the file object maps its access-mode byte to this):
  //   kShared     (deny none, compatibility): every access takes a reader slot (byte 2^31 + s,
  //               s in 0..1022) in read state or the writer byte (2^31 + 1023) in write state,
  //               retrying until granted, and re-reads the header (see beginAccess);
  //   kProtected  (deny write): no per-access locks; commit() takes the commit lock
  //               (2^31 .. 2^31 + 1022 at once), and open() takes the writer byte while it
  //               completes a pending log;
  //   kExclusive  (deny all, deny read): no locks.
  enum class Locking : std::uint8_t { kShared, kProtected, kExclusive };

  // `file` must outlive the pager. `writeAccess` allows recovery and the writing calls to change
  // the file (without it enterWriteState() fails with kAccessDenied (5)).
  Pager(platform::File& file, bool writeAccess, Locking locking = Locking::kExclusive);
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
  // The one record of a corruption found in this file, by the pager, the tree or the table layer
  // above: the first status recorded stays, and every later call fails with 90 at once. Returns
  // kFileSystemError (90).
  [[nodiscard]] int corrupt(int status) override;

  // Reads page `number` through the cache with the checks of decodePage (and 1735 for a
  // number in no region, 2172 for a short read, 2277 for a failed read).
  [[nodiscard]] int readPage(std::uint32_t number, std::shared_ptr<const Page>* page);

  // The record whose key equals `key`.
  [[nodiscard]] int find(ByteSpan key, std::optional<Record>* record);
  // The first record whose key is greater than `key`. Never the empty record.
  [[nodiscard]] int nextAfter(ByteSpan key, std::optional<Record>* record);
  // The same, without a copy: *record (null for none) stays valid until the next call on the
  // pager.
  [[nodiscard]] int nextAfter(ByteSpan key, const Record** record);
  // The last record whose key is less than `key`. Never the empty record.
  [[nodiscard]] int previousBefore(ByteSpan key, std::optional<Record>* record);

  // Visits every page of the tree once, depth first from the root, and every leaf record in
  // key order (the empty record included), with all descent checks and kPageReachedTwice.
  // `visit` returning non-zero stops the walk with that code.
  [[nodiscard]] int walkTree(const std::function<int(const Record&)>& visit);

  // ---- Access brackets (shared mode) ---------------------------------------------------------
  // Every operation of the file object calls beginAccess() first and endAccess() at its end,
  // whatever the mode (outside shared mode both do nothing and beginAccess returns 0).
  // In shared mode beginAccess takes a reader slot (read state) or keeps the writer byte it
  // holds (write state), retrying while another process holds it; then, in read state, it
  // re-reads the header, and when the disk's Changes is greater than the one in memory (or no
  // header was read yet) it drops every cached page and takes the new header, recovering a
  // pending log first. Returns 0, 36 / 90 as open() does, or the code of a failed lock or read.
  // endAccess releases the reader slot; the writer byte stays until commit() or dropChanges().
  [[nodiscard]] int beginAccess();
  void endAccess();

  // ---- Writing ---------------------------------------------------------------------------------
  // Every writing call below returns 0 or an error code. A consistency failure returns
  // kFileSystemError (90) with the status kept in corruptionStatus(); the pager then drops every
  // change since the last commit and, like any corruption, fails every later call with 90.
  // Nothing of an uncommitted change reaches the file before commit(). Every read of the pager
  // (find, nextAfter, previousBefore, walkTree, readPage) sees the uncommitted changes.

  // Enters write state for the operation about to change the file; idempotent until the next
  // commit. kAccessDenied (5) without write access. In shared mode it releases the operation's
  // reader slot, takes the writer byte (retrying while another process holds it) and re-reads
  // the header as beginAccess does, so call it BEFORE reading what the change depends on (key
  // entries, statistics). Inserting, removing or issuing a number in read state is the
  // consistency failure kChangeWithoutWrite (1194).
  [[nodiscard]] int enterWriteState();
  [[nodiscard]] bool inWriteState() const;

  // Raises LastNumber by one (in memory, committed with the other changes) and gives the new
  // table or record number. 90 with kNumberExhausted (1173) past FDFFFFFF; 1194 in read state.
  [[nodiscard]] int issueNumber(std::uint32_t* number);

  // Inserts `record`, creating the tree first on a file without one (Changes 0: the root leaf
  // with the empty record; the file's first commit then writes it). The key must not be in the
  // file: an equal key is the consistency failure 706. Splits as the format requires (a page
  // above 15094, or above 4096 with more than 20 records). Additions in increasing key order go
  // straight to the leaf of the previous insertion without a descent from the root, so a
  // table's data records added in increasing record number cost no search. A record above
  // 15093 bytes is refused with 90 / kRecordTooLong (824) before anything changes; a record
  // whose leaf of its own would still pass 15094 (above 15076 bytes) ends in the split's
  // consistency failure 1364.
  [[nodiscard]] int insertRecord(const Record& record);
  // The same, taking the record's bytes instead of copying them (the record is left empty on
  // success, unchanged on a failure found before the insertion).
  [[nodiscard]] int insertRecord(Record&& record);

  // Removes the record whose key equals `key` and gives it in *removed (may be null). The
  // consistency failure 780 when no such record exists; the empty record cannot be removed
  // (780). Frees pages that become empty; the tree never shrinks in height.
  [[nodiscard]] int removeRecord(ByteSpan key, Record* removed);

  // Removes every record whose key begins with the 4-byte big-endian `table`, from the last to
  // the first (used when a table is created anew). 0 also when there is none.
  [[nodiscard]] int removeTable(std::uint32_t table);

  // From this many changed pages on, a commit encodes them on a few threads and frees the ones
  // the cache does not keep on another; below it, starting threads would cost more than they save.
  static constexpr std::size_t kParallelCommitFrom = 64;

  // Pages changed since the last commit and waiting to be written (the 40-page policy).
  [[nodiscard]] std::size_t dirtyPageCount() const { return dirtyList_.size(); }

  // Commits every change since the last commit with the two-phase log, then returns to read
  // state (releasing the writer byte in shared mode). With nothing dirty it does nothing but
  // leave write state, and returns 0 (a LastNumber issued without a page change is then
  // committed with the next change). Results:
  //   0: the new state is durable (forced to disk) and in force;
  //   a failed or short (5) write or a failed force before the log's header is in place: every
  //     change since the last commit is dropped, the file keeps its old state on disk, and the
  //     header is read again at the next access; the code is returned;
  //   a failure after that point: the new state is durable through the log; the pager completes
  //     the recovery before any further access (the next call retries it) and returns the code.
  // 90 at once after a corruption (nothing is written).
  [[nodiscard]] int commit();
  // Whether the last commit() failed after the point from which its new state is durable (the
  // second case above): its changes are not lost, only the file is not yet completed. Judged by
  // the state the file holds when read again after the failure: a failed write of the header that
  // points at the log leaves the old state, and the commit then did not fail late.
  [[nodiscard]] bool commitFailedLate() const {
    return state_ == PagerState::kFailedLate || state_ == PagerState::kLogPending ||
           state_ == PagerState::kReloadPending;
  }
  // Whether the last commit() failed late with its new state durable in the file: the file read
  // again holds it, or, when it could not be read again, the header at offset 0 points at the
  // commit's log or is a later header than the one the commit began from. False when nothing
  // shows it (the save is then never taken for done).
  [[nodiscard]] bool commitDurable() const {
    return state_ == PagerState::kFailedLate || state_ == PagerState::kLogPending;
  }

  // Forgets every change since the last commit (dirty and new pages, LastNumber, the header)
  // and returns to read state, releasing the writer byte in shared mode. Used after a failed
  // ADD; also safe when nothing changed.
  void dropChanges();

  // Truncates the file at its end of data (CLOSE, after commit()): the log and free blocks at
  // the end disappear. Does nothing for a file that was never committed (length 0 stays 0) and
  // returns 0 when the file is already that long. REQUIRES: nothing dirty (else 90 / 1194).
  [[nodiscard]] int cut();

 private:
  // The pager as the region functions' SlotMover.
  class Mover final : public SlotMover {
   public:
    explicit Mover(Pager& pager) : pager_(pager) {}
    int movePage(std::uint32_t from, std::uint32_t to) override { return pager_.movePage(from, to); }

   private:
    Pager& pager_;
  };

  // The pages as the tree sees them (TreePages).
  [[nodiscard]] PageNumber root() const override { return root_; }
  [[nodiscard]] int fetch(PageNumber number, std::shared_ptr<const Page>* page) override;
  [[nodiscard]] int writable(PageNumber number, std::shared_ptr<Page>* page) override;
  std::shared_ptr<Page> newPage(std::uint8_t level) override;
  [[nodiscard]] bool isChangedCopy(const std::shared_ptr<Page>& page) const override;
  [[nodiscard]] bool isChanged(PageNumber number) const override { return dirty_.count(number) != 0; }
  [[nodiscard]] int freePages(std::vector<std::shared_ptr<Page>> pages) override;
  [[nodiscard]] int consistency(int status) override;

  // Empties the page cache (another process committed, or the file is read again). Dirty pages
  // are kept: dropChanges() forgets them.
  void dropCache();
  [[nodiscard]] int readExact(std::uint64_t offset, std::size_t size, Bytes* out);
  [[nodiscard]] int loadHeader(bool* isNew);
  [[nodiscard]] int recover();
  [[nodiscard]] int recoverLocked();
  [[nodiscard]] int ready();
  [[nodiscard]] int refreshHeader();
  [[nodiscard]] int checkChange();
  void markDirty(const std::shared_ptr<Page>& page);
  void forgetDirty(const std::shared_ptr<Page>& page);
  void renumber(const std::shared_ptr<Page>& page, PageNumber number);
  [[nodiscard]] int movePage(std::uint32_t from, std::uint32_t to);
  [[nodiscard]] int relocate(const std::shared_ptr<Page>& page, PageNumber to);
  void linkParents();

  // Commit (pager_commit.cpp).
  [[nodiscard]] int commitLocked();
  [[nodiscard]] int failCommit(int code);
  [[nodiscard]] int writeAll(std::uint64_t offset, ByteSpan bytes);
  [[nodiscard]] int reload();
  void releaseWriteLocks();

  platform::File& file_;
  bool writeAccess_;
  Locking locking_;
  PagerState state_ = PagerState::kReading;
  bool isNew_ = false;
  int status_ = 0;
  Header header_;
  Recovery recovery_ = Recovery::kNone;
  PageCache cache_;
  // Read-through of a complete log without write access: target offset -> offset of its copy.
  std::map<std::uint64_t, std::uint64_t> logCopies_;
  Tree tree_{*this};

  // The last committed state as it stands on disk, and what the writer has changed since.
  Header committed_;
  PageNumber root_ = 0;  // the root in memory: negative while the new tree has no slot
  std::unique_ptr<FileLocks> locks_;
  // Dirty pages: by current number, and in the order in which they first changed.
  std::unordered_map<PageNumber, std::shared_ptr<Page>> dirty_;
  std::vector<std::shared_ptr<Page>> dirtyList_;
  PageNumber nextTemporary_ = -1;
  // While a commit gives slots: the parent and child index of every dirty page that had a
  // temporary number when the commit began (parentLinks_[top - number]), so that moving it to
  // its slot needs no descent. A link is used only while the parent still names that number.
  struct ParentLink {
    Page* parent = nullptr;
    std::size_t index = 0;
  };
  std::vector<ParentLink> parentLinks_;
  PageNumber parentLinksTop_ = 0;
};

}  // namespace vorka::tps
