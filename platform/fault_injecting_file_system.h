// A forwarding wrapper over any FileSystem that counts the calls which change or force data and
// fails chosen ones: a failing write or force, a short write, or a crash after which nothing more
// reaches the wrapped file system. For tests; injected by reference, never global.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace vorka::platform {

// The calls that are counted. An open that may create or empty a file (any disposition but
// kOpenExisting) counts as kCreate.
enum class Call : std::uint8_t {
  kWrite,
  kSync,
  kTruncate,
  kRename,
  kRemove,
  kSyncDirectory,
  kCreate,
  kCreateDirectory
};
inline constexpr std::size_t kCallKinds = 8;

// Typical uses:
//   - count: run an operation once through the wrapper, read total() (or count(Call::kWrite));
//   - then for k in 1..total(): a fresh target, crashAt(k), run the operation again and check
//     what the target kept ("stop dead"), or call MemoryFileSystem::powerCut() on the target
//     afterwards to model a power cut that drops what was not forced.
// REQUIRES: the wrapped file system and this object outlive every File opened through it.
class FaultInjectingFileSystem final : public FileSystem {
 public:
  explicit FaultInjectingFileSystem(FileSystem& target) : target_(target) {}

  // Counted calls so far, of one kind and of all kinds; numbers used by the faults below are these
  // counts (1-based), so the k-th write is the one that makes count(Call::kWrite) reach k.
  std::uint64_t count(Call call) const { return counts_[static_cast<std::size_t>(call)]; }
  std::uint64_t total() const { return total_; }

  // The n-th call of kind `call` fails with `code` without reaching the target; with
  // `persistent`, every later call of that kind fails the same way.
  void fail(Call call, std::uint64_t n, int code, bool persistent = false);
  // The n-th write passes only its first `stored` bytes (fewer than asked) to the target and
  // reports them through *done with result 0.
  void shortWrite(std::uint64_t n, std::size_t stored);
  // The n-th counted call of any kind and every call after it (counted or not: reads, opens,
  // lengths, locks too) fail with kInputOutputError; nothing more reaches the target.
  void crashAt(std::uint64_t n) { crash_at_ = n; }
  bool crashed() const { return crashed_; }
  // The folder `directory` (a native path, without a trailing slash) and everything in it become
  // write-protected, as on a read-only medium: an open there that asks for write access or may
  // create a file, and a remove or rename there, fail with kAccessDenied without reaching the
  // target or being counted; opens for reading go ahead.
  void writeProtect(std::string directory) { protected_.push_back(std::move(directory)); }
  // Forgets the counts, the faults, the write protection and a crash.
  void reset();

  int open(const std::string& path, const OpenMode& mode, std::unique_ptr<File>* file) override;
  int remove(const std::string& path) override;
  int rename(const std::string& from, const std::string& to) override;
  int syncDirectory(const std::string& directory) override;
  int createDirectory(const std::string& path) override;
  int currentDirectory(std::string* directory) override;
  int setCurrentDirectory(const std::string& directory) override;
  bool isDirectory(const std::string& path) override;
  bool exists(const std::string& path) override;

 private:
  class InjectedFile;

  // Counts a call of kind `call`; kOk when it may go ahead, else the code it fails with.
  [[nodiscard]] int admit(Call call);
  // How many of `size` bytes the write admitted last may store.
  std::size_t storable(std::size_t size) const;
  // Whether `path` lies in a write-protected folder.
  bool writeProtected(const std::string& path) const;

  struct Fault {
    Call call;
    std::uint64_t n;
    int code;
    bool persistent;
  };

  FileSystem& target_;
  std::array<std::uint64_t, kCallKinds> counts_{};
  std::uint64_t total_ = 0;
  std::vector<Fault> faults_;
  std::uint64_t short_write_ = 0;  // 0: none
  std::size_t short_write_stored_ = 0;
  std::uint64_t crash_at_ = 0;  // 0: none
  bool crashed_ = false;
  std::vector<std::string> protected_;
};

}  // namespace vorka::platform
