// Fault drills in a child process: the directory is read-only. The user is told (an error with a
// notice), and nothing stored is lost; what a read-only directory holds is read whole. POSIX only:
// the directory is made read-only with its permission bits, and as root the drill runs as nobody.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/errors.h"
#include "tests/drills/drill_data.h"
#include "tests/drills/drill_files.h"
#include "tests/support/temp_dir.h"

namespace vorka::drills {
namespace {

using testing::TempDir;

class ReadOnlyDrill : public ::testing::TestWithParam<Kind> {};

// The command line prefix that runs the drill program as a user whom permissions bind: root
// ignores them, so as root the child runs as nobody through setpriv. Empty for another user.
// *usable is false when neither works.
std::vector<std::string> unprivileged(bool* usable) {
  *usable = true;
  if (::geteuid() != 0) return {};
  const std::vector<std::string> prefix{"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                        "--clear-groups", "--"};
  std::vector<std::string> probe = prefix;
  probe.push_back("/bin/true");
  const Finished ran = runToEnd(probe, kChildTimeout);
  *usable = ran.exited && ran.status == 0;
  return prefix;
}

SaveRun runUnprivileged(const std::vector<std::string>& prefix, const std::string& dir,
                        const std::vector<std::string>& args) {
  std::vector<std::string> argv = prefix;
  const std::vector<std::string> command = drillCommand(dir, args);
  argv.insert(argv.end(), command.begin(), command.end());
  return parseSaveRun(runToEnd(argv, kChildTimeout));
}

// How the directory is made read-only for the drill program.
enum class ReadOnly : std::uint8_t {
  kFilesToo,       // directory and files read-only, as on a read-only medium
  kDirectoryOnly,  // the files stay writable by the user
  kEmpty,          // the first run, in an empty read-only directory
};

TEST_P(ReadOnlyDrill, AReadOnlyDirectoryIsReportedAndLosesNothing) {
  bool usable = false;
  const std::vector<std::string> prefix = unprivileged(&usable);
  if (!usable) GTEST_SKIP() << "running as root without setpriv: permissions cannot bind the drill program";
  const Kind kind = GetParam();
  const std::string what = kindName(kind);
  for (ReadOnly mode : {ReadOnly::kFilesToo, ReadOnly::kDirectoryOnly, ReadOnly::kEmpty}) {
    SCOPED_TRACE(what + ", read-only case " + std::to_string(static_cast<int>(mode)));
    TempDir dir;
    if (mode != ReadOnly::kEmpty) writeFiles(dir.path(), startFiles());
    const Files before = readFiles(dir.path());
    for (const auto& entry : before) {
      const std::string path = dir.file(entry.first);
      ASSERT_EQ(::chmod(path.c_str(), mode == ReadOnly::kFilesToo ? 0444 : 0644), 0);
      if (mode == ReadOnly::kDirectoryOnly && !prefix.empty()) {
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
      }
    }
    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);

    const SaveRun run = runUnprivileged(prefix, dir.path(), {"save", what, "none"});
    ASSERT_TRUE(run.printed && run.finished.exited) << run.finished.output;
    std::vector<std::string> names;
    for (const auto& entry : before) names.push_back(entry.first);
    EXPECT_EQ(fileNames(dir.path()), names) << "no file is made in a read-only directory";
    if (mode == ReadOnly::kDirectoryOnly) {
      // A save rewrites its file in place and creates nothing: a writable file in a read-only
      // directory is saved as usual.
      EXPECT_EQ(run.loadCode, kOk) << run.loadNotice;
      EXPECT_EQ(run.saveCode, kOk) << run.saveNotice;
      std::string why;
      EXPECT_EQ(storedVariant(dir.path(), kind, &why), 1) << why;
      EXPECT_EQ(checkerFindings(dir.file(kindFileName(kind)), true), std::vector<std::string>{});
      continue;
    }
    if (mode == ReadOnly::kFilesToo) {
      // Read whole, for reading only; the message list says once that it cannot be saved there.
      const std::size_t stored = kind == Kind::kMessages ? drillMessages(0).size()
                                 : kind == Kind::kSetup  ? 1
                                                         : drillLetters(0).size();
      EXPECT_EQ(run.loadCode, kOk) << run.loadNotice;
      EXPECT_EQ(run.loadCount, stored);
      if (kind == Kind::kMessages) {
        EXPECT_NE(run.loadNotice, "") << "the user is told at the read";
      }
    } else {
      EXPECT_NE(run.loadCode, kOk);
      EXPECT_NE(run.loadNotice, "") << "the user is told at the read";
    }
    EXPECT_NE(run.saveCode, kOk);
    EXPECT_NE(run.saveNotice, "") << "the user is told at the save";
    EXPECT_EQ(readFiles(dir.path()), before) << "nothing is changed, nothing is lost";
  }
}

INSTANTIATE_TEST_SUITE_P(EverySave, ReadOnlyDrill, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& param) { return kindName(param.param); });

}  // namespace
}  // namespace vorka::drills
