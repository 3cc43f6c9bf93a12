// The TPS file object: the handle through which the rest of the system uses a table of a TPS
// file (OPEN, SET, NEXT, RECORDS, CLOSE, ...), with its record buffer and its error state.
//
// Every operation returns an error code of platform/errors.h (0 for success) and records it in
// the error state. A corruption found by any operation fails it with kFileSystemError (90); the
// status number becomes the error-code text and "Possible data corruption in file " + the
// file's name the file error text, and the object remembers it: every later operation except
// CLOSE fails at once with 90 until CLOSE clears it.
//
// Text fields are delivered as the file stores them. A table whose collation record sets the
// OEM flag (written elsewhere) is read without any character-set conversion: bytes are bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "tps/collation.h"
#include "tps/corruption.h"
#include "tps/declaration.h"
#include "tps/file_name.h"
#include "tps/record.h"
#include "tps/record_store.h"
#include "tps/table_statistics.h"

namespace vorka::tps {

class Pager;

// The access-mode byte of OPEN. Low two bits: 0 read, 1 write, 2 read and write. Bits 4..6:
// 00 compatibility and 40 deny none (shared mode), 10 deny all, 20 deny write (protected mode),
// 30 deny read. The system always opens with kSystemAccessMode.
inline constexpr std::uint8_t kAccessRead = 0x00;
inline constexpr std::uint8_t kAccessWrite = 0x01;
inline constexpr std::uint8_t kAccessReadWrite = 0x02;
inline constexpr std::uint8_t kShareCompatibility = 0x00;
inline constexpr std::uint8_t kShareDenyAll = 0x10;
inline constexpr std::uint8_t kShareDenyWrite = 0x20;
inline constexpr std::uint8_t kShareDenyRead = 0x30;
inline constexpr std::uint8_t kShareDenyNone = 0x40;
inline constexpr std::uint8_t kSystemAccessMode = kAccessReadWrite | kShareDenyWrite;  // 22

// How other processes are coordinated while the file is open (the locks of the writer).
enum class LockMode : std::uint8_t {
  kShared,     // deny none, compatibility: per-access locks
  kProtected,  // deny write: the commit lock only
  kExclusive,  // deny all, deny read: no locks
};

// The open mode for an access-mode byte. Bits 4..6 of 50, 60 and 70 name no mode; they are taken
// as deny all, which refuses no sound sharing and grants nothing unsafe. A low-bits value of 3
// is taken as read and write.
platform::OpenMode openModeFor(std::uint8_t accessMode);
LockMode lockModeFor(std::uint8_t accessMode);

class TpsFile {
 public:
  // A file object whose table must match `declaration` at OPEN (code 47 otherwise). The
  // record buffer has the declared record length.
  TpsFile(platform::FileSystem& fs, std::string_view name, Declaration declaration);
  // A file object that adopts the table's stored definition at OPEN (for tools that read any
  // TPS file); the record buffer takes the stored record length.
  TpsFile(platform::FileSystem& fs, std::string_view name);
  ~TpsFile();
  TpsFile(const TpsFile&) = delete;
  TpsFile& operator=(const TpsFile&) = delete;

  // The name as a fixed text; takes effect at the next OPEN.
  void setName(std::string_view name) { name_ = std::string(name); }

  // Opens the file and its table with `accessMode`. 52 when already open; 45, 3, 2, 5 and the
  // platform's codes for the name and the open; 36 for a file that is not a TPS file; 2 for a
  // new (zero-length) file or one without the table; 47 / 75 / 79 for a declaration refused by
  // the checks or differing from the stored definition; 90 for a corruption. A failed OPEN
  // leaves the object closed and the file unchanged (except for the recovery of a pending
  // commit log with write access).
  [[nodiscard]] int open(std::uint8_t accessMode = kSystemAccessMode);
  // Commits what is pending, cuts the file at its end of data and closes it: 37 when not open.
  // After a corruption it commits nothing, only releases the file and clears the status. The
  // object is closed afterwards even when the commit fails; its code is returned and the file
  // keeps its last committed state.
  [[nodiscard]] int close();
  // Positions before the first data record in file order.
  [[nodiscard]] int set();
  // Copies the next data record in file order (ascending record number) into the record
  // buffer and makes it the current record. 33 without a SET, past the last record (the
  // buffer is then unchanged and a new SET is needed).
  [[nodiscard]] int next();
  // The number of data records, from the table's data statistics record (0 without one),
  // additions not yet committed included. Success does not clear the error state.
  [[nodiscard]] int records(std::uint32_t* count);
  // Stream mode: commits are deferred (see the commit policy below). A second STREAM does
  // nothing.
  [[nodiscard]] int stream();
  // Ends stream mode (and a rewrite batch) and commits everything pending.
  [[nodiscard]] int flush();

  // Ends the file object's use WITHOUT committing: every change since the last commit is dropped
  // (for a rewrite batch that is the whole batch: the re-creation and every ADD), nothing is
  // written, forced or cut, and the object is closed, with a remembered corruption cleared as by
  // CLOSE. The file keeps its last committed state; a file that the batch itself created stays at
  // length 0, which OPEN reports as missing (2). Use it when an ADD of a batch fails (40, 5), so
  // that the batch's other changes are not committed by CLOSE. 37 when not open.
  [[nodiscard]] int abandon();

  // CREATE: resolves the name, opens the file for reading and writing denying write to others
  // (creating it when missing; an existing file is neither emptied nor rebuilt), creates the
  // table anew (the old table of that name and all its records removed, a new table number
  // above every number used before, the bookkeeping records), commits that as one commit, cuts
  // the file and closes it again. 54 without the CREATE attribute, 52 when open, the name's and
  // the open's codes, 36 for an existing file that is not a TPS file (left unchanged), 47 / 75 /
  // 79 for a refused declaration, 90 for a corruption, or the commit's code (the file then
  // keeps its old state). The object is closed afterwards.
  [[nodiscard]] int create();

  // CREATE, OPEN (kSystemAccessMode) and STREAM as one batch that commits ONCE: the table is
  // re-created in memory and the object left open with write access in stream mode; the ADDs
  // that follow are not committed by the 40-page / 5000-operation policy; the one commit
  // happens at FLUSH or CLOSE. So a caller rewriting a whole table (the re-creation and every
  // ADD) leaves the file, after any crash or failure, holding the old table or the new one,
  // never a part of either. Results as create(); on a failure the object is closed and nothing
  // is written. Use: createForRewrite(); add() per record; flush(); close(), or abandon() when an
  // add() fails (CLOSE would commit the records added before it).
  [[nodiscard]] int createForRewrite();

  // ADD: adds the record buffer as a new data record with a new record number: the key entries
  // first (a key without duplicates that would get two equal entries fails with 40, leaving no
  // entry and no data record), then the data record, then the data count. 37 when not open, 5
  // without write access or when the table's data statistics record is missing (the addition is
  // then removed again), 90 for a corruption (every change since the last commit is dropped).
  // The record number issued stays used whatever the outcome. On success the new record is the
  // current record; the SET / NEXT position does not change. A failing ADD leaves the record
  // buffer unchanged. Then the commit policy runs: a commit that fails fails the ADD with its
  // code, and every change since the last commit is dropped.
  [[nodiscard]] int add();

  // Commit policy, applied at the end of every operation on an open file: outside stream mode
  // every change is committed before the operation returns; in stream mode a commit happens
  // when 40 pages wait to be written or when the 5000th operation since the last commit ends
  // (every operation on the open file counts, the one that ends the count included), and at
  // FLUSH or CLOSE; a rewrite batch (createForRewrite) commits only at FLUSH or CLOSE.
  static constexpr std::size_t kCommitPages = 40;
  static constexpr std::size_t kCommitOperations = 5000;

  // Whether the last commit of this object (since its last OPEN or CREATE) failed after the point
  // from which its new state is durable: the changes are kept in the file's log, which the object
  // completes before its next access and any later OPEN with write access completes; the failure
  // is still returned by the operation that committed. False after a commit that succeeded or that
  // failed before that point (the file then keeps its old state). It survives CLOSE.
  [[nodiscard]] bool commitFailedLate() const { return commitFailedLate_; }
  // Whether the last commit succeeded or failed late with its new state durable in the file (see
  // Pager::commitDurable): whether the changes it was to commit are in the file. It survives
  // CLOSE.
  [[nodiscard]] bool commitDurable() const { return commitDurable_; }

  [[nodiscard]] bool isOpen() const { return file_ != nullptr; }
  [[nodiscard]] bool writeAccess() const { return writeAccess_; }
  [[nodiscard]] bool streaming() const { return streaming_; }
  [[nodiscard]] LockMode lockMode() const { return lockMode_; }

  // The record buffer (record-length bytes): NEXT delivers into it, ADD takes from it.
  [[nodiscard]] std::span<std::uint8_t> buffer() { return buffer_; }
  [[nodiscard]] std::span<const std::uint8_t> buffer() const { return buffer_; }
  // Record number of the record NEXT delivered last (0 before any).
  [[nodiscard]] std::uint32_t currentRecord() const { return currentRecord_; }

  // The declaration in force: the given one, or after OPEN the stored one when none was given.
  [[nodiscard]] const Declaration& declaration() const { return declaration_; }
  [[nodiscard]] const Collation& collation() const { return collation_; }
  [[nodiscard]] std::uint32_t tableNumber() const { return table_; }
  // Name, path and table of the last resolution (valid from the first OPEN on).
  [[nodiscard]] const ResolvedName& resolvedName() const { return resolved_; }

  // Error state of the last operation that set it.
  [[nodiscard]] int errorCode() const { return errorCode_; }
  // The code's text; for a corruption the status number in decimal.
  [[nodiscard]] const std::string& errorText() const { return errorText_; }
  // The failing file's name for texts (full path, "\!" + table unless "UNNAMED").
  [[nodiscard]] const std::string& errorFile() const { return errorFile_; }
  // "Possible data corruption in file " + name for a corruption, otherwise empty.
  [[nodiscard]] const std::string& fileErrorText() const { return fileErrorText_; }
  // The remembered corruption status of the open file (0 for none, and when closed).
  [[nodiscard]] int corruptionStatus() const;

 private:
  [[nodiscard]] int fail(int code);
  [[nodiscard]] int result(int code);
  [[nodiscard]] int corrupt(int status);
  [[nodiscard]] int succeed();
  [[nodiscard]] int openTable();
  [[nodiscard]] int openFile(platform::Disposition disposition, std::uint8_t accessMode);
  [[nodiscard]] int recreateTable();
  [[nodiscard]] int addRecord();
  [[nodiscard]] int commitPolicy(int code);
  [[nodiscard]] int commitNow();
  void dropChanges();
  [[nodiscard]] int readStoredDefinition(std::size_t blocks, bool untilMissing, Bytes* stream);
  void release();

  platform::FileSystem& fs_;
  std::string name_;
  bool declared_;
  Declaration declaration_;
  Collation collation_;
  ResolvedName resolved_;
  std::vector<std::uint8_t> buffer_;

  std::unique_ptr<platform::File> file_;
  std::unique_ptr<Pager> pager_;
  std::unique_ptr<RecordStore> store_;
  std::unique_ptr<TableStatistics> statistics_;
  bool commitOnce_ = false;     // a rewrite batch: commit at FLUSH or CLOSE only
  std::size_t operations_ = 0;  // operations ended since the last commit
  // CREATE made the file: its directory entry is forced to disk with the first commit, so a file
  // reported created survives a power cut.
  bool newDirectoryEntry_ = false;
  // The last commit failed after its new state was durable (see commitFailedLate()).
  bool commitFailedLate_ = false;
  bool commitDurable_ = false;  // the last commit's changes are in the file
  bool writeAccess_ = false;
  bool streaming_ = false;
  LockMode lockMode_ = LockMode::kProtected;
  std::uint32_t table_ = 0;
  std::optional<Bytes> position_;  // key of the record NEXT returned last, or the SET start
  std::uint32_t currentRecord_ = 0;

  int errorCode_ = 0;
  std::string errorText_;
  std::string errorFile_;
  std::string fileErrorText_;
};

}  // namespace vorka::tps
