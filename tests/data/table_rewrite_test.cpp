#include "data/table_rewrite.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "data/system_declarations.h"
#include "platform/errors.h"
#include "platform/fault_injecting_file_system.h"
#include "platform/memory_file_system.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tps_write_support.h"
#include "tps/keys.h"

namespace vorka::data {
namespace {

TEST(TableRewrite, AFailedAddLeavesTheOldTableByteForByte) {
  // A font whose key refuses duplicates: the third letter of the new table collides with the
  // first, after two letters and the re-created table are pending.
  tps::Declaration unique = data::fontDeclaration();
  unique.keys[0].flags = tps::kKeyCaseInsensitive;
  platform::MemoryFileSystem fs;
  const std::vector<tps::Bytes> old = tps::testing::letterImages("abc");
  std::string file;
  ASSERT_EQ(rewriteTable(fs, "UNIQUE.FNT", unique, old, &file), kOk);
  EXPECT_EQ(file, "/UNIQUE.FNT");
  std::string before;
  ASSERT_EQ(vorka::testing::readFile(fs, "/UNIQUE.FNT", &before), kOk);

  platform::FaultInjectingFileSystem counting(fs);
  EXPECT_EQ(rewriteTable(counting, "UNIQUE.FNT", unique, tps::testing::letterImages("xyX"), &file),
            kCreatesDuplicateKey);
  EXPECT_EQ(counting.count(platform::Call::kWrite), 0u);
  std::string after;
  ASSERT_EQ(vorka::testing::readFile(fs, "/UNIQUE.FNT", &after), kOk);
  EXPECT_EQ(after, before);
  EXPECT_EQ(tps::testing::readTable(fs, "UNIQUE.FNT", unique), old);
}

// Whatever write of the rewrite fails, once or from then on, *durable says exactly whether the
// file holds the new table afterwards (else it holds the old one, or none for a file the rewrite
// made): a save is never reported done without its data, nor failed with it.
TEST(TableRewrite, DurableTellsWhetherTheFileHoldsTheNewTableAfterAnyFailedWrite) {
  const std::vector<tps::Bytes> old = tps::testing::messageImages(5);
  const std::vector<tps::Bytes> fresh = tps::testing::messageImages(60);
  for (const bool existed : {true, false}) {
    std::uint64_t writes = 0;
    for (std::uint64_t k = 0; k <= writes; ++k) {
      for (const bool persistent : {false, true}) {
        SCOPED_TRACE(std::string(existed ? "over an old table" : "a new file") + ", write " +
                     std::to_string(k) + (persistent ? " and every later one fail" : " fails"));
        platform::MemoryFileSystem target;
        std::string file;
        if (existed) {
          ASSERT_EQ(rewriteTable(target, "VORKA", data::messageDeclaration(), old, &file), kOk);
        }
        platform::FaultInjectingFileSystem fs(target);
        if (k > 0) fs.fail(platform::Call::kWrite, k, kInputOutputError, persistent);
        bool durable = false;
        bool complete = false;
        const int code =
            rewriteTable(fs, "VORKA", data::messageDeclaration(), fresh, &file, {}, &durable, {}, &complete);
        if (k == 0) {
          ASSERT_EQ(code, kOk);
          writes = fs.count(platform::Call::kWrite);
          break;
        }
        EXPECT_EQ(code, kInputOutputError);
        // A durable table is completed by the rewrite itself unless the writes go on failing.
        EXPECT_EQ(complete, durable && !persistent);
        int opened = kOk;
        const std::optional<std::vector<tps::Bytes>> kept =
            tps::testing::readTable(target, "VORKA", data::messageDeclaration(), &opened);
        if (durable) {
          EXPECT_EQ(kept, fresh);
        } else if (existed) {
          EXPECT_EQ(kept, old);
        } else {
          EXPECT_TRUE(!kept || kept->empty()) << opened;
        }
      }
    }
  }
}

}  // namespace
}  // namespace vorka::data
