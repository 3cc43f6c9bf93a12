// Small fixtures for the generation tests: glyphs, a recording script output and an in-memory
// file system that can fail its k-th open, write or force.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "generation/script_writer.h"
#include "platform/errors.h"
#include "platform/file_system.h"
#include "records/fixed_string.h"
#include "records/records.h"

namespace vorka::generation::testing {

inline records::LetterRecord glyph(char letter, int start, int end, std::string_view r1, std::string_view r2,
                                   std::string_view r3, std::string_view r4) {
  records::LetterRecord g;
  g.LETTER = std::string_view(&letter, 1);
  g.STARTCOL = static_cast<std::uint8_t>(start);
  g.ENDCOL = static_cast<std::uint8_t>(end);
  g.ROW1 = r1;
  g.ROW2 = r2;
  g.ROW3 = r3;
  g.ROW4 = r4;
  return g;
}

// Keeps every script as its clipped lines, in order.
class RecordingOutput : public ScriptOutput {
 public:
  struct Script {
    std::string name;
    std::vector<std::string> lines;
  };
  int begin(const std::string& fileName) override {
    scripts.push_back({fileName, {}});
    return kOk;
  }
  int append(std::string_view record) override {
    EXPECT_EQ(record.size(), 1024u);
    scripts.back().lines.emplace_back(records::clip(record));
    return kOk;
  }
  int end() override { return kOk; }

  std::vector<Script> scripts;
};

// Files in memory. `forced` is what the last sync left on the "disk".
class MemoryFileSystem : public platform::FileSystem {
 public:
  struct Node {
    std::string data;
    std::string forced;
  };
  // Calls counted from 1; 0 never fails.
  int failOpenAt = 0;
  int failWriteAt = 0;
  int failSyncAt = 0;
  int failCode = kDiskFull;
  int opens = 0, writes = 0, syncs = 0;
  std::map<std::string, std::shared_ptr<Node>> files;

  int open(const std::string& path, const platform::OpenMode& mode,
           std::unique_ptr<platform::File>* file) override {
    if (++opens == failOpenAt) return failCode;
    auto it = files.find(path);
    if (it == files.end()) {
      if (mode.disposition == platform::Disposition::kOpenExisting) return kFileNotFound;
      it = files.emplace(path, std::make_shared<Node>()).first;
    } else if (mode.disposition == platform::Disposition::kCreateOrTruncate) {
      it->second->data.clear();
    }
    *file = std::make_unique<MemoryFile>(*this, it->second);
    return kOk;
  }
  int remove(const std::string& path) override { return files.erase(path) ? kOk : kFileNotFound; }
  int rename(const std::string&, const std::string&) override { return kUnsupportedFileDriverFunction; }
  int syncDirectory(const std::string&) override { return kOk; }
  int currentDirectory(std::string* directory) override {
    *directory = "/";
    return kOk;
  }
  int setCurrentDirectory(const std::string&) override { return kOk; }
  bool isDirectory(const std::string&) override { return true; }
  bool exists(const std::string& path) override { return files.count(path) != 0; }

  std::string content(const std::string& path) const {
    auto it = files.find(path);
    return it == files.end() ? std::string() : it->second->data;
  }

 private:
  class MemoryFile : public platform::File {
   public:
    MemoryFile(MemoryFileSystem& fs, std::shared_ptr<Node> node) : fs_(fs), node_(std::move(node)) {}
    int read(std::uint64_t offset, void* data, std::size_t size, std::size_t* done) override {
      const std::string& d = node_->data;
      const std::size_t n = offset >= d.size() ? 0 : std::min<std::size_t>(size, d.size() - offset);
      if (n > 0) std::memcpy(data, d.data() + offset, n);
      *done = n;
      return kOk;
    }
    int write(std::uint64_t offset, const void* data, std::size_t size, std::size_t* done) override {
      *done = 0;
      if (++fs_.writes == fs_.failWriteAt) return fs_.failCode;
      std::string& d = node_->data;
      if (d.size() < offset + size) d.resize(offset + size, '\0');
      std::memcpy(d.data() + offset, data, size);
      *done = size;
      return kOk;
    }
    int sync() override {
      if (++fs_.syncs == fs_.failSyncAt) return fs_.failCode;
      node_->forced = node_->data;
      return kOk;
    }
    int truncate(std::uint64_t length) override {
      node_->data.resize(length);
      return kOk;
    }
    int length(std::uint64_t* length) override {
      *length = node_->data.size();
      return kOk;
    }
    int lock(std::uint64_t, std::uint64_t) override { return kOk; }
    int unlock(std::uint64_t, std::uint64_t) override { return kOk; }

   private:
    MemoryFileSystem& fs_;
    std::shared_ptr<Node> node_;
  };
};

}  // namespace vorka::generation::testing
