#include "data/table_rewrite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/fault_injecting_file_system.h"
#include "platform/memory_file_system.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tps_write_support.h"
#include "tps/keys.h"
#include "tps/system_declarations.h"

namespace vorka::data {
namespace {

TEST(TableRewrite, AFailedAddLeavesTheOldTableByteForByte) {
  // A font whose key refuses duplicates: the third letter of the new table collides with the
  // first, after two letters and the re-created table are pending.
  tps::Declaration unique = tps::fontDeclaration();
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

}  // namespace
}  // namespace vorka::data
