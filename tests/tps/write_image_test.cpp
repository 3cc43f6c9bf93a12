// The exact bytes of typical saves: every write (offset and bytes), force and truncation that a
// save sends to the file, in order, and the file it leaves, against fingerprints taken from the
// writer that fills the leaves of records added in key order. A faster writer must put exactly
// the same pages, log and headers on disk, in the same order, with the same forces; the split,
// slot allocation and compression rules decide those bytes, so any change to them shows here.
//
// On a mismatch the test prints the save's calls in order (W offset +size, S force, T truncation,
// D directory force) beside the fingerprints it got. Refreshing the fingerprints is for a change
// that is meant to change what reaches the disk (a new split, allocation or compression rule):
// run the test, check in the printed calls that each write, force and truncation is the one the
// change intends, then copy the printed trace and file values, forces and writes into the case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/forwarding_file_system.h"
#include "platform/memory_file_system.h"
#include "platform/threads.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tps_declarations.h"
#include "tests/support/tps_tables.h"
#include "tests/support/tps_write_support.h"
#include "tps/tps_file.h"

namespace vorka::tps {
namespace {

// FNV-1a, 64 bits: enough to tell two byte streams apart in a regression guard.
class Fingerprint {
 public:
  void add(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) value_ = (value_ ^ bytes[i]) * 0x100000001B3ull;
  }
  void add(std::uint64_t number) {
    std::uint8_t bytes[8];
    for (int k = 0; k < 8; ++k) bytes[k] = static_cast<std::uint8_t>(number >> (8 * k));
    add(bytes, sizeof bytes);
  }
  [[nodiscard]] std::uint64_t value() const { return value_; }

 private:
  std::uint64_t value_ = 0xCBF29CE484222325ull;
};

// Forwards to another file system and folds every write, force and truncation of its files, and
// every directory force, into one fingerprint, in call order.
class TracingFileSystem final : public platform::ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;

  [[nodiscard]] std::uint64_t trace() const { return trace_.value(); }
  [[nodiscard]] int forces() const { return forces_; }
  [[nodiscard]] int writes() const { return writes_; }
  [[nodiscard]] const std::string& calls() const { return calls_; }

  int open(const std::string& path, const platform::OpenMode& mode,
           std::unique_ptr<platform::File>* file) override {
    std::unique_ptr<platform::File> inner;
    const int rc = target().open(path, mode, &inner);
    if (rc == kOk) *file = std::make_unique<TracedFile>(*this, std::move(inner));
    return rc;
  }
  int syncDirectory(const std::string& directory) override {
    note('D', 0, 0);
    return target().syncDirectory(directory);
  }

 private:
  class TracedFile final : public platform::ForwardingFile {
   public:
    TracedFile(TracingFileSystem& owner, std::unique_ptr<platform::File> inner)
        : ForwardingFile(std::move(inner)), owner_(owner) {}
    int write(std::uint64_t offset, const void* data, std::size_t size, std::size_t* done) override {
      owner_.note('W', offset, size);
      owner_.trace_.add(data, size);
      ++owner_.writes_;
      return ForwardingFile::write(offset, data, size, done);
    }
    int sync() override {
      owner_.note('S', 0, 0);
      return ForwardingFile::sync();
    }
    int truncate(std::uint64_t length) override {
      owner_.note('T', length, 0);
      return ForwardingFile::truncate(length);
    }

   private:
    TracingFileSystem& owner_;
  };

  void note(char kind, std::uint64_t offset, std::uint64_t size) {
    trace_.add(&kind, 1);
    trace_.add(offset);
    trace_.add(size);
    if (kind == 'S' || kind == 'D') ++forces_;
    calls_ += kind;
    if (kind == 'W') calls_ += " " + std::to_string(offset) + " +" + std::to_string(size);
    if (kind == 'T') calls_ += " " + std::to_string(offset);
    calls_ += '\n';
  }

  Fingerprint trace_;
  std::string calls_;
  int forces_ = 0;
  int writes_ = 0;
};

// Letters of a font in a scrambled order, so that the key entries land all over the tree.
std::string scrambledLetters(int count) {
  std::string letters;
  for (int i = 0; i < count; ++i) letters += static_cast<char>('!' + (i * 37) % 90);
  return letters;
}

struct Image {
  std::uint64_t trace;  // the save's calls, in order
  std::uint64_t file;   // the file it leaves
  int forces;
  int writes;
  std::string calls = {};  // the calls in words, for the report of a mismatch
};

Image imageOf(platform::MemoryFileSystem& fs, const TracingFileSystem& traced, const std::string& path) {
  std::string content;
  EXPECT_EQ(vorka::testing::readFile(fs, path, &content), kOk);
  Fingerprint file;
  file.add(content.data(), content.size());
  return {traced.trace(), file.value(), traced.forces(), traced.writes(), traced.calls()};
}

// One rewrite batch (createForRewrite, ADD per image, CLOSE) through the tracer.
Image rewrite(platform::MemoryFileSystem& fs, const std::string& name, const Declaration& declaration,
              const std::vector<Bytes>& images) {
  TracingFileSystem traced(fs);
  EXPECT_EQ(testing::rewriteTable(traced, name, declaration, images), kOk);
  return imageOf(fs, traced, "/" + name);
}

void expectImage(const Image& got, const Image& want) {
  const bool same = got.trace == want.trace && got.file == want.file && got.forces == want.forces &&
                    got.writes == want.writes;
  EXPECT_TRUE(same) << std::hex << "got {0x" << got.trace << ", 0x" << got.file << std::dec << ", "
                    << got.forces << ", " << got.writes << "} from these calls:\n"
                    << got.calls;
  EXPECT_EQ(got.trace, want.trace);
  EXPECT_EQ(got.file, want.file);
  EXPECT_EQ(got.forces, want.forces);
  EXPECT_EQ(got.writes, want.writes);
}

TEST(WriteImageTest, NewMessageFilesOfTheBenchmarksRecords) {
  struct Case {
    int count;
    Image want;
  };
  const Case cases[] = {
      {1, {0x668ff8571d090d81, 0xa52fa2d80f3575ec, 6, 6}},
      {2000, {0xfb7adb66c4e88046, 0xd05ced54300d4e88, 6, 7}},
      {32767, {0x1a7941cd42bccb8b, 0xf06ddaf8178d5f7e, 6, 21}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    platform::MemoryFileSystem fs;
    expectImage(rewrite(fs, "VORKA.TPS", messageDeclaration(), testing::variedMessageImages(c.count)),
                c.want);
  }
}

// A commit large enough for threads (the page encoders, the release of the pages) does their work
// on its own thread when the system gives it none, and writes the same bytes.
TEST(WriteImageTest, ACommitWhoseThreadsCannotStartWritesTheSameBytes) {
  platform::RefuseThreads refuse;
  platform::MemoryFileSystem fs;
  expectImage(rewrite(fs, "VORKA.TPS", messageDeclaration(), testing::variedMessageImages(32767)),
              {0x1a7941cd42bccb8b, 0xf06ddaf8178d5f7e, 6, 21});
  EXPECT_GT(refuse.refused(), 0u) << "the commit asked for no thread";
}

TEST(WriteImageTest, MessageFileSavedOverAnOlderOne) {
  // The second save removes the old table's pages and goes through the log.
  platform::MemoryFileSystem fs;
  ASSERT_EQ(testing::rewriteTable(fs, "VORKA.TPS", messageDeclaration(), testing::messageImages(3000)), kOk);
  expectImage(rewrite(fs, "VORKA.TPS", messageDeclaration(), testing::variedMessageImages(2500)),
              {0x00aa35a6d0312b25, 0xe6b2075fae4d72f3, 4, 8});
}

TEST(WriteImageTest, FontWithItsKeyEntriesInScrambledOrder) {
  platform::MemoryFileSystem fs;
  expectImage(rewrite(fs, "DEFFONT.FNT", fontDeclaration(), testing::letterImages(scrambledLetters(6000))),
              {0xe384f1e21e3699b9, 0x0d3a228095ffff56, 6, 8});
}

TEST(WriteImageTest, StreamedAdditionsCommittedEveryFortyPages) {
  // An open file in stream mode commits whenever 40 pages wait: many commits, each moving pages
  // of the committed state through the log.
  platform::MemoryFileSystem fs;
  ASSERT_EQ(testing::rewriteTable(fs, "VORKA.TPS", messageDeclaration(), testing::messageImages(500)), kOk);
  TracingFileSystem traced(fs);
  {
    TpsFile file(traced, "VORKA.TPS", messageDeclaration());
    ASSERT_EQ(file.open(), kOk);
    ASSERT_EQ(file.stream(), kOk);
    for (const Bytes& image : testing::variedMessageImages(6000)) {
      std::copy(image.begin(), image.end(), file.buffer().begin());
      ASSERT_EQ(file.add(), kOk);
    }
    ASSERT_EQ(file.close(), kOk);
  }
  expectImage(imageOf(fs, traced, "/VORKA.TPS"), {0xc8e438e9e8723766, 0x6b2ff8fd2f61abd6, 36, 62});
}

}  // namespace
}  // namespace vorka::tps
