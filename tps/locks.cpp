#include "tps/locks.h"

#include <chrono>
#include <thread>

#include "platform/errors.h"

namespace vorka::tps {
namespace {

// A refused lock is tried again after this pause; locks are held for one operation or one
// commit, so waits are short.
constexpr auto kRetryPause = std::chrono::milliseconds(1);

}  // namespace

FileLocks::FileLocks(platform::File& file)
    : file_(file),
      slot_(static_cast<std::uint32_t>(
          static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) %
          kReaderSlots)) {}

FileLocks::~FileLocks() {
  releaseReaderSlot();
  releaseWriterByte();
  releaseCommitLock();
}

int FileLocks::takeRetrying(std::uint64_t offset, std::uint64_t length) {
  while (true) {
    const int rc = file_.lock(offset, length);
    if (rc != kAccessDenied) return rc;
    std::this_thread::sleep_for(kRetryPause);
  }
}

int FileLocks::takeReaderSlot() {
  if (readerHeld_) return kOk;
  // Try every slot once from the current one before pausing: a slot is refused while another
  // reader holds it or while a commit holds them all.
  while (true) {
    for (std::uint32_t tries = 0; tries < kReaderSlots; ++tries) {
      const int rc = file_.lock(kLockBase + slot_, 1);
      if (rc == kOk) {
        readerHeld_ = true;
        return kOk;
      }
      if (rc != kAccessDenied) return rc;
      slot_ = (slot_ + 1) % kReaderSlots;
    }
    std::this_thread::sleep_for(kRetryPause);
  }
}

void FileLocks::releaseReaderSlot() {
  if (!readerHeld_) return;
  (void)file_.unlock(kLockBase + slot_, 1);
  readerHeld_ = false;
}

int FileLocks::takeWriterByte() {
  if (writerHeld_) return kOk;
  if (const int rc = takeRetrying(kLockBase + kWriterByte, 1)) return rc;
  writerHeld_ = true;
  return kOk;
}

void FileLocks::releaseWriterByte() {
  if (!writerHeld_) return;
  (void)file_.unlock(kLockBase + kWriterByte, 1);
  writerHeld_ = false;
}

int FileLocks::takeCommitLock() {
  if (commitHeld_) return kOk;
  if (const int rc = takeRetrying(kLockBase, kReaderSlots)) return rc;
  commitHeld_ = true;
  return kOk;
}

void FileLocks::releaseCommitLock() {
  if (!commitHeld_) return;
  (void)file_.unlock(kLockBase, kReaderSlots);
  commitHeld_ = false;
}

}  // namespace vorka::tps
