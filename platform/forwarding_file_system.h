// A file system, and a file, that pass every call on to another one: the base of the wrappers
// that watch, count or disturb some calls (tests' fault injection, tracing, hooks) and leave the
// rest alone. A wrapper overrides only the calls it is about.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/file_system.h"

namespace vorka::platform {

class ForwardingFile : public File {
 public:
  explicit ForwardingFile(std::unique_ptr<File> inner) : inner_(std::move(inner)) {}

  int read(std::uint64_t offset, void* data, std::size_t size, std::size_t* done) override {
    return inner_->read(offset, data, size, done);
  }
  int write(std::uint64_t offset, const void* data, std::size_t size, std::size_t* done) override {
    return inner_->write(offset, data, size, done);
  }
  int sync() override { return inner_->sync(); }
  int truncate(std::uint64_t length) override { return inner_->truncate(length); }
  int length(std::uint64_t* length) override { return inner_->length(length); }
  int lock(std::uint64_t offset, std::uint64_t length) override { return inner_->lock(offset, length); }
  int unlock(std::uint64_t offset, std::uint64_t length) override { return inner_->unlock(offset, length); }

 protected:
  // Closes the file now (a wrapper that acts after the close calls it from its destructor).
  void closeInner() { inner_.reset(); }

 private:
  std::unique_ptr<File> inner_;
};

class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& target) : target_(target) {}

  int open(const std::string& path, const OpenMode& mode, std::unique_ptr<File>* file) override {
    return target_.open(path, mode, file);
  }
  int remove(const std::string& path) override { return target_.remove(path); }
  int rename(const std::string& from, const std::string& to) override { return target_.rename(from, to); }
  int syncDirectory(const std::string& directory) override { return target_.syncDirectory(directory); }
  int createDirectory(const std::string& path) override { return target_.createDirectory(path); }
  int currentDirectory(std::string* directory) override { return target_.currentDirectory(directory); }
  int setCurrentDirectory(const std::string& directory) override {
    return target_.setCurrentDirectory(directory);
  }
  bool isDirectory(const std::string& path) override { return target_.isDirectory(path); }
  bool exists(const std::string& path) override { return target_.exists(path); }

 protected:
  FileSystem& target() { return target_; }

 private:
  FileSystem& target_;
};

}  // namespace vorka::platform
