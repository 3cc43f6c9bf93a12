// The byte-range locks with which processes share a TPS file: a reader slot per reading
// operation, the writer byte, and the commit lock, all far beyond any data (2^31 + c).
//
//   c            length  held by
//   0 .. 1022    1       a reader slot: a process reading in shared mode, for one operation
//   1023         1       the writer byte: the one process writing in shared mode, from its first
//                        change until its commit ends; a protected-mode opener completing a log
//   0 .. 1022    1023    the commit lock: a committing process (every reader slot at once), so
//                        that no reader is inside the file while pages are overwritten
//
// Every take retries until granted (a lock held by another open file is refused by the
// platform with kAccessDenied); any other failure of the platform's lock call is returned.
#pragma once

#include <cstdint>

#include "platform/file_system.h"

namespace vorka::tps {

inline constexpr std::uint64_t kLockBase = std::uint64_t{1} << 31;
inline constexpr std::uint32_t kReaderSlots = 1023;
inline constexpr std::uint32_t kWriterByte = 1023;

class FileLocks {
 public:
  // The reader slot to try first is (clock ticks mod 1023); it moves one up, wrapping after 1022,
  // each time it is found taken. `file` must outlive this object.
  explicit FileLocks(platform::File& file);
  ~FileLocks();  // releases whatever is still held
  FileLocks(const FileLocks&) = delete;
  FileLocks& operator=(const FileLocks&) = delete;

  [[nodiscard]] int takeReaderSlot();
  void releaseReaderSlot();
  [[nodiscard]] int takeWriterByte();
  void releaseWriterByte();
  [[nodiscard]] int takeCommitLock();
  void releaseCommitLock();

  [[nodiscard]] bool holdsReaderSlot() const { return readerHeld_; }
  [[nodiscard]] bool holdsWriterByte() const { return writerHeld_; }
  [[nodiscard]] bool holdsCommitLock() const { return commitHeld_; }

 private:
  [[nodiscard]] int takeRetrying(std::uint64_t offset, std::uint64_t length);

  platform::File& file_;
  std::uint32_t slot_;
  bool readerHeld_ = false;
  bool writerHeld_ = false;
  bool commitHeld_ = false;
};

}  // namespace vorka::tps
