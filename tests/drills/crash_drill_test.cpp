// Stop-dead drills: a real child process saving the message list, writing the setup or writing a
// font is killed (SIGKILL, on Windows TerminateProcess) right before and right after each of the save's
// writes, forces to disk and truncations (and any create, rename or remove, should a save ever make one).
// What it wrote stays in the page cache, as after a crash of the program itself. Starting again must find
// exactly the old data or exactly the new, a sound file, and a normal start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/drills/drill_files.h"
#include "tests/support/temp_dir.h"

namespace vorka::drills {
namespace {

using testing::TempDir;

// Whether the checker found a commit log that the next open completes. The pages at offset 0's
// regions are then part old, part new until that recovery, so only the recovered file counts.
bool logPending(const std::vector<std::string>& findings) {
  return std::any_of(findings.begin(), findings.end(), [](const std::string& finding) {
    return finding.rfind("header: a commit log is pending", 0) == 0;
  });
}

class CrashDrill : public ::testing::TestWithParam<Kind> {};

TEST_P(CrashDrill, AKillAtAnyWriteOrForceLeavesTheOldOrTheNewDataAndANormalStart) {
  const Kind kind = GetParam();
  const std::string what = kindName(kind);
  ASSERT_EQ(startFiles().size(), 3u);
  std::vector<std::string> startNames;
  for (const auto& entry : startFiles()) startNames.push_back(entry.first);

  SaveRun dry;
  {
    TempDir dir;
    writeFiles(dir.path(), startFiles());
    dry = parseSaveRun(runToEnd(drillCommand(dir.path(), {"save", what, "count"}), kChildTimeout));
    ASSERT_TRUE(dry.printed && dry.finished.exited) << dry.finished.output;
    ASSERT_EQ(dry.loadCode, 0) << dry.loadNotice;
    ASSERT_EQ(dry.saveCode, 0) << dry.saveNotice;
    std::string why;
    ASSERT_EQ(storedVariant(dir.path(), kind, &why), 1) << why;
    ASSERT_GT(dry.writes, 1u);
  }

  // (k, before) and (k, after) in order; the stored state may switch from old to new once only.
  std::vector<int> seen;
  int pending = 0;
  for (std::uint64_t k = 1; k <= dry.calls; ++k) {
    for (const char* when : {"kill-before", "kill-after"}) {
      SCOPED_TRACE(what + " " + when + " call " + std::to_string(k) + " of " + std::to_string(dry.calls));
      TempDir dir;
      writeFiles(dir.path(), startFiles());
      const Finished killed =
          runToEnd(drillCommand(dir.path(), {"save", what, when, std::to_string(k)}), kChildTimeout);
      ASSERT_FALSE(killed.timedOut);
      ASSERT_TRUE(stoppedDead(killed)) << "the child was not stopped dead: " << killed.output;

      const std::string path = dir.file(kindFileName(kind));
      // As it stands, before any recovery: sound, or holding a log for the next open to complete.
      const std::vector<std::string> raw = checkerFindings(path, false);
      if (logPending(raw)) {
        ++pending;
      } else {
        EXPECT_EQ(raw, std::vector<std::string>{});
      }
      std::string why;
      const int variant = storedVariant(dir.path(), kind, &why);
      ASSERT_TRUE(variant == 0 || variant == 1) << why;
      seen.push_back(variant);
      EXPECT_EQ(checkerFindings(path, true), std::vector<std::string>{});
      EXPECT_EQ(fileNames(dir.path()), startNames) << "a killed save leaves no other file behind";
      // The other files are untouched by this save.
      for (Kind other : kKinds) {
        if (other != kind) {
          EXPECT_EQ(storedVariant(dir.path(), other, &why), 0) << why;
        }
      }
    }
  }
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), 0) << "killed before its first write, the save changed nothing";
  EXPECT_EQ(seen.back(), 1) << "killed after its last call, the save is complete";
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "the file went back to the old data";
  EXPECT_GT(pending, 0) << "no kill fell between the commit point and the end of the commit";
}

INSTANTIATE_TEST_SUITE_P(EverySave, CrashDrill, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& param) { return kindName(param.param); });

}  // namespace
}  // namespace vorka::drills
