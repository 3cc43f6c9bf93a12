// TEST-ONLY: a file system that lets "another program" act at one chosen moment: right before the
// first open that may create the file (a rewrite's open; the read-only opens that look at a file
// use kOpenExisting and pass untouched). Everything else goes straight to the target.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/file_system.h"

namespace vorka::testing {

class OpenHookFileSystem final : public platform::FileSystem {
 public:
  // `beforeCreatingOpen` runs once, before the first open of `path` whose disposition may create
  // it; it should work on the target, not on this object.
  OpenHookFileSystem(platform::FileSystem& target, std::string path, std::function<void()> beforeCreatingOpen)
      : target_(target), path_(std::move(path)), hook_(std::move(beforeCreatingOpen)) {}

  bool ran() const { return ran_; }

  int open(const std::string& path, const platform::OpenMode& mode,
           std::unique_ptr<platform::File>* file) override {
    if (!ran_ && path == path_ && mode.disposition != platform::Disposition::kOpenExisting) {
      ran_ = true;
      hook_();
    }
    return target_.open(path, mode, file);
  }
  int remove(const std::string& path) override { return target_.remove(path); }
  int rename(const std::string& from, const std::string& to) override { return target_.rename(from, to); }
  int syncDirectory(const std::string& directory) override { return target_.syncDirectory(directory); }
  int currentDirectory(std::string* directory) override { return target_.currentDirectory(directory); }
  int setCurrentDirectory(const std::string& directory) override {
    return target_.setCurrentDirectory(directory);
  }
  bool isDirectory(const std::string& path) override { return target_.isDirectory(path); }
  bool exists(const std::string& path) override { return target_.exists(path); }

 private:
  platform::FileSystem& target_;
  std::string path_;
  std::function<void()> hook_;
  bool ran_ = false;
};

}  // namespace vorka::testing
