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
  // Closes the file: 37 when not open. After a corruption it only releases the file and clears
  // the status. Nothing is written: committing and cutting the file belong to the writer.
  [[nodiscard]] int close();
  // Positions before the first data record in file order.
  [[nodiscard]] int set();
  // Copies the next data record in file order (ascending record number) into the record
  // buffer and makes it the current record. 33 without a SET, past the last record (the
  // buffer is then unchanged and a new SET is needed).
  [[nodiscard]] int next();
  // The number of data records, from the table's data statistics record (0 without one).
  // Success does not clear the error state.
  [[nodiscard]] int records(std::uint32_t* count);
  // Stream mode: defers commits until FLUSH. Without the writer nothing is ever pending, so
  // FLUSH has nothing to commit.
  [[nodiscard]] int stream();
  [[nodiscard]] int flush();
  // Not available yet: after their state checks (52 / 37 / 5) both report
  // kUnsupportedFileDriverFunction (80) and change nothing.
  [[nodiscard]] int create();
  [[nodiscard]] int add();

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
  // The remembered corruption status (0 for none).
  [[nodiscard]] int corruptionStatus() const { return status_; }

 private:
  [[nodiscard]] int fail(int code);
  [[nodiscard]] int corrupt(int status);
  [[nodiscard]] int pagerResult(int code);
  [[nodiscard]] int succeed();
  [[nodiscard]] int openTable();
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
  bool writeAccess_ = false;
  bool streaming_ = false;
  LockMode lockMode_ = LockMode::kProtected;
  std::uint32_t table_ = 0;
  std::optional<Bytes> position_;  // key of the record NEXT returned last, or the SET start
  std::uint32_t currentRecord_ = 0;
  int status_ = 0;

  int errorCode_ = 0;
  std::string errorText_;
  std::string errorFile_;
  std::string fileErrorText_;
};

}  // namespace vorka::tps
