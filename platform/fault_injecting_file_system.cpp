/*
 * Puts the calls of a file system and of its open files through a gate before forwarding them to
 * the target. Calls that change or force data pass admit, which counts them and then applies the
 * crash and the scheduled faults, in that order; reads, lengths, locks and lookups test only the
 * crash flag. Files opened here keep a reference to the wrapper, so they share its counts and its
 * crash. Write protection is tested ahead of the count, so a refused call uses up no number.
 */
#include "platform/fault_injecting_file_system.h"

#include <algorithm>

#include "platform/errors.h"
#include "platform/sharing.h"

namespace vorka::platform {

// Holds no fault state of its own: two files open at once draw their numbers from the same
// sequence in owner_.
class FaultInjectingFileSystem::InjectedFile final : public File {
 public:
  InjectedFile(FaultInjectingFileSystem& owner, std::unique_ptr<File> target)
      : owner_(owner), target_(std::move(target)) {}

  int read(std::uint64_t offset, void* data, std::size_t size, std::size_t* done) override {
    *done = 0;
    if (owner_.crashed()) return kInputOutputError;
    return target_->read(offset, data, size, done);
  }

  int write(std::uint64_t offset, const void* data, std::size_t size, std::size_t* done) override {
    *done = 0;
    // admit must run before storable, because it raises the write count that storable compares
    // with the number of the short write.
    if (int code = owner_.admit(Call::kWrite); code != kOk) return code;
    return target_->write(offset, data, owner_.storable(size), done);
  }

  int sync() override {
    if (int code = owner_.admit(Call::kSync); code != kOk) return code;
    return target_->sync();
  }

  int truncate(std::uint64_t length) override {
    if (int code = owner_.admit(Call::kTruncate); code != kOk) return code;
    return target_->truncate(length);
  }

  int length(std::uint64_t* length) override {
    if (owner_.crashed()) return kInputOutputError;
    return target_->length(length);
  }

  int lock(std::uint64_t offset, std::uint64_t length) override {
    if (owner_.crashed()) return kInputOutputError;
    return target_->lock(offset, length);
  }

  int unlock(std::uint64_t offset, std::uint64_t length) override {
    if (owner_.crashed()) return kInputOutputError;
    return target_->unlock(offset, length);
  }

 private:
  FaultInjectingFileSystem& owner_;
  std::unique_ptr<File> target_;
};

// Entries stay in the order given and admit takes the first match, so the earlier one decides the
// code when two cover the same call.
void FaultInjectingFileSystem::fail(Call call, std::uint64_t n, int code, bool persistent) {
  faults_.push_back({call, n, code, persistent});
}

void FaultInjectingFileSystem::shortWrite(std::uint64_t n, std::size_t stored) {
  short_write_ = n;
  short_write_stored_ = stored;
}

void FaultInjectingFileSystem::reset() {
  counts_.fill(0);
  total_ = 0;
  faults_.clear();
  short_write_ = 0;
  crash_at_ = 0;
  crashed_ = false;
  protected_.clear();
}

bool FaultInjectingFileSystem::writeProtected(const std::string& path) const {
  return std::any_of(protected_.begin(), protected_.end(), [&](const std::string& directory) {
    // The slash test keeps siblings out: with "/a/b" protected, "/a/b/c" matches but "/a/bc" does
    // not. The size test comes first so that the character after the prefix exists.
    return path.size() > directory.size() && path.compare(0, directory.size(), directory) == 0 &&
           path[directory.size()] == '/';
  });
}

int FaultInjectingFileSystem::admit(Call call) {
  if (crashed_) return kInputOutputError;
  std::uint64_t n = ++counts_[static_cast<std::size_t>(call)];
  ++total_;
  // The crashing call is itself counted: crashAt(3) lets two calls through and stops the third,
  // after which total_ stays at 3.
  if (crash_at_ != 0 && total_ >= crash_at_) {
    crashed_ = true;
    return kInputOutputError;
  }
  for (const Fault& fault : faults_) {
    // With n = 2 the second call of the kind fails; a persistent fault also takes the third and
    // later ones.
    if (fault.call == call && (n == fault.n || (fault.persistent && n > fault.n))) return fault.code;
  }
  return kOk;
}

std::size_t FaultInjectingFileSystem::storable(std::size_t size) const {
  if (short_write_ != 0 && count(Call::kWrite) == short_write_) return std::min(size, short_write_stored_);
  return size;
}

int FaultInjectingFileSystem::open(const std::string& path, const OpenMode& mode,
                                   std::unique_ptr<File>* file) {
  file->reset();
  if (crashed_) return kInputOutputError;
  if (writeProtected(path) && (writesData(mode.access) || mode.disposition != Disposition::kOpenExisting)) {
    return kAccessDenied;
  }
  // Counted before the target is asked, so the number is used even if the file exists already or
  // the target refuses.
  if (mode.disposition != Disposition::kOpenExisting) {
    if (int code = admit(Call::kCreate); code != kOk) return code;
  }
  std::unique_ptr<File> opened;
  if (int code = target_.open(path, mode, &opened); code != kOk) return code;
  *file = std::make_unique<InjectedFile>(*this, std::move(opened));
  return kOk;
}

int FaultInjectingFileSystem::remove(const std::string& path) {
  if (writeProtected(path)) return kAccessDenied;
  if (int code = admit(Call::kRemove); code != kOk) return code;
  return target_.remove(path);
}

int FaultInjectingFileSystem::rename(const std::string& from, const std::string& to) {
  if (writeProtected(from) || writeProtected(to)) return kAccessDenied;
  if (int code = admit(Call::kRename); code != kOk) return code;
  return target_.rename(from, to);
}

int FaultInjectingFileSystem::syncDirectory(const std::string& directory) {
  if (int code = admit(Call::kSyncDirectory); code != kOk) return code;
  return target_.syncDirectory(directory);
}

int FaultInjectingFileSystem::createDirectory(const std::string& path) {
  if (int code = admit(Call::kCreateDirectory); code != kOk) return code;
  return target_.createDirectory(path);
}

int FaultInjectingFileSystem::currentDirectory(std::string* directory) {
  if (crashed_) return kInputOutputError;
  return target_.currentDirectory(directory);
}

int FaultInjectingFileSystem::setCurrentDirectory(const std::string& directory) {
  if (crashed_) return kInputOutputError;
  return target_.setCurrentDirectory(directory);
}

bool FaultInjectingFileSystem::isDirectory(const std::string& path) {
  // There is no error code to return here, so a crash shows as false.
  return !crashed_ && target_.isDirectory(path);
}

bool FaultInjectingFileSystem::exists(const std::string& path) {
  return !crashed_ && target_.exists(path);
}

}  // namespace vorka::platform
