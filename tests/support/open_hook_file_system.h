// TEST-ONLY: a file system that lets "another program" act at one chosen moment: right before the
// first open that may create the file (a rewrite's open; the read-only opens that look at a file
// use kOpenExisting and pass untouched), or right after the program closes the file (the n-th
// close of a handle of it opened with write access, as every load and save of the program opens
// it). Everything else goes straight to the target.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/forwarding_file_system.h"

namespace vorka::testing {

class OpenHookFileSystem final : public platform::ForwardingFileSystem {
 public:
  enum class Moment : std::uint8_t { kBeforeCreatingOpen, kAfterClose };

  // `hook` runs once, at `moment` for `path` (kAfterClose: after the `nth` such close); it should
  // work on the target, not on this object.
  OpenHookFileSystem(platform::FileSystem& target, std::string path, std::function<void()> hook,
                     Moment moment = Moment::kBeforeCreatingOpen, int nth = 1)
      : ForwardingFileSystem(target),
        path_(std::move(path)),
        hook_(std::move(hook)),
        moment_(moment),
        closesLeft_(nth) {}

  bool ran() const { return ran_; }

  int open(const std::string& path, const platform::OpenMode& mode,
           std::unique_ptr<platform::File>* file) override {
    if (!ran_ && moment_ == Moment::kBeforeCreatingOpen && path == path_ &&
        mode.disposition != platform::Disposition::kOpenExisting) {
      run();
    }
    const int code = target().open(path, mode, file);
    if (code == kOk && !ran_ && moment_ == Moment::kAfterClose && path == path_ &&
        mode.access != platform::Access::kRead) {
      *file = std::make_unique<WatchedFile>(std::move(*file), *this);
    }
    return code;
  }

 private:
  // A handle whose closing (its destruction) counts towards the hook.
  class WatchedFile final : public platform::ForwardingFile {
   public:
    WatchedFile(std::unique_ptr<platform::File> file, OpenHookFileSystem& owner)
        : ForwardingFile(std::move(file)), owner_(owner) {}
    ~WatchedFile() override {
      closeInner();
      if (!owner_.ran_ && --owner_.closesLeft_ == 0) owner_.run();
    }

   private:
    OpenHookFileSystem& owner_;
  };

  void run() {
    ran_ = true;
    hook_();
  }

  std::string path_;
  std::function<void()> hook_;
  Moment moment_;
  int closesLeft_;
  bool ran_ = false;
};

}  // namespace vorka::testing
