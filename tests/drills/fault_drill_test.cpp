// Fault drills in a child process: the disk runs full at any write of a save. The user is told (an
// error with a notice), and nothing stored is lost. The read-only directory is read_only_drill_test.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "tests/drills/drill_files.h"
#include "tests/support/temp_dir.h"

namespace vorka::drills {
namespace {

using testing::TempDir;

class FaultDrill : public ::testing::TestWithParam<Kind> {};

// The fault injector stands in for the disk: from the k-th write of the save on, every write fails
// with kDiskFull, as on a disk that has run full. A write that fails before the commit point (the
// log forced and announced at offset 0) keeps the old data; one that fails after it fails the save
// all the same, but the next open completes the commit from the log, so the new data are there.
// Either way the file is sound, the user is told, and nothing stored is lost.
TEST_P(FaultDrill, AFullDiskAtAnyWriteIsReportedAndKeepsTheOldData) {
  const Kind kind = GetParam();
  const std::string what = kindName(kind);
  SaveRun dry;
  {
    TempDir dir;
    writeFiles(dir.path(), startFiles());
    dry = parseSaveRun(runToEnd(drillCommand(dir.path(), {"save", what, "count"}), kChildTimeout));
    ASSERT_TRUE(dry.printed) << dry.finished.output;
    ASSERT_EQ(dry.saveCode, 0) << dry.saveNotice;
  }
  int failed = 0;
  std::vector<int> seen;
  for (std::uint64_t k = 1; k <= dry.writes; ++k) {
    SCOPED_TRACE(what + ": the disk is full from write " + std::to_string(k) + " of " +
                 std::to_string(dry.writes));
    TempDir dir;
    writeFiles(dir.path(), startFiles());
    const SaveRun run = parseSaveRun(
        runToEnd(drillCommand(dir.path(), {"save", what, "full", std::to_string(k)}), kChildTimeout));
    ASSERT_TRUE(run.printed && run.finished.exited) << run.finished.output;
    ASSERT_EQ(run.loadCode, 0) << run.loadNotice;
    std::string why;
    const int variant = storedVariant(dir.path(), kind, &why);
    if (run.saveCode != kOk) {
      ++failed;
      EXPECT_EQ(run.saveCode, kDiskFull);
      EXPECT_NE(run.saveNotice, "") << "the user is told";
      EXPECT_NE(run.saveNotice.find(kindFileName(kind)), std::string::npos) << run.saveNotice;
      EXPECT_TRUE(variant == 0 || variant == 1) << why;
    } else {
      EXPECT_EQ(variant, 1) << why;
    }
    seen.push_back(variant);
    EXPECT_EQ(checkerFindings(dir.file(kindFileName(kind)), true), std::vector<std::string>{});
    EXPECT_EQ(fileNames(dir.path()).size(), startFiles().size());
  }
  EXPECT_GT(failed, 0);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), 0) << "a disk full from the first write keeps the old data";
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "the old data are kept up to the commit point";
}

INSTANTIATE_TEST_SUITE_P(EverySave, FaultDrill, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& param) { return kindName(param.param); });

}  // namespace
}  // namespace vorka::drills
