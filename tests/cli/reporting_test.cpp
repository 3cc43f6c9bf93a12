/*
 * Checks what stands between a failing command and the text its user reads: runGuarded turns an
 * exception into a status and a message, LinePrefixBuffer puts the program's name before each
 * line, and describeFailure adds the operating system's reason to an error code. That reason is
 * state kept between calls, left by a failed open and used later, so the last test depends on its
 * order of calls.
 */
#include "cli/reporting.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "cli/commands.h"
#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/os_errors.h"
#include "tests/support/temp_dir.h"

namespace vorka::cli {
namespace {

// Whatever a command throws ends as a message and a failure status, never as an abort.
TEST(Reporting, AnExceptionLeavingACommandBecomesAMessage) {
  const struct {
    const char* what;
    std::function<int()> command;
    int status;
    std::string message;
  } cases[] = {
      {"returns", [] { return 0; }, 0, ""},
      {"standard exception", []() -> int { throw std::runtime_error("the JSON library refused a name"); },
       kExitFailure, "internal error: the JSON library refused a name\n"},
      {"anything else", []() -> int { throw 42; }, kExitFailure, "internal error: an unknown exception\n"},
  };
  for (const auto& c : cases) {
    std::ostringstream err;
    EXPECT_EQ(runGuarded(c.command, err), c.status) << c.what;
    EXPECT_EQ(err.str(), c.message) << c.what;
  }
}

TEST(Reporting, EveryLineOfStandardErrorStartsWithTheProgramsName) {
  std::ostringstream target;
  LinePrefixBuffer lines(target.rdbuf(), "vorka-cli: ");
  std::ostream err(&lines);
  // The prefix belongs to a line, not to a write: "second" and " continued" arrive separately and
  // share one. The empty line still gets its own.
  err << "first\nsecond";
  err << " continued\n\n" << std::flush;
  EXPECT_EQ(target.str(), "vorka-cli: first\nvorka-cli: second continued\nvorka-cli: \n");
}

// The operating system's reason is named for the code it caused, and only for that code.
TEST(Reporting, AFailureNamesTheOperatingSystemsReasonForItsOwnCodeOnly) {
  vorka::testing::TempDir dir;
  platform::FileSystem& fs = platform::systemFileSystem();
  std::unique_ptr<platform::File> file;
  // Drops any reason left by earlier calls in this process, so the one described below comes from
  // this open.
  platform::forgetSystemFailure();
  ASSERT_EQ(fs.open(dir.path(), platform::OpenMode{}, &file), kAccessDenied);
#ifdef _WIN32
  // The system's own words, which differ between Windows versions and wine.
  const std::string explained = describeFailure("D", kAccessDenied);
  EXPECT_TRUE(explained.starts_with("D: 5 Access Denied (") && explained.ends_with(")") &&
              explained.size() > std::string("D: 5 Access Denied ()").size())
      << explained;
#else
  EXPECT_EQ(describeFailure("D", kAccessDenied), "D: 5 Access Denied (Is a directory)");
#endif
  EXPECT_EQ(describeFailure("D", kInvalidRecordDeclaration), "D: 47 Invalid Record Declaration");
  // A failure with another code displaces the remembered one, so describing kAccessDenied again
  // below gives the bare text.
  ASSERT_EQ(fs.open(dir.file("none"), platform::OpenMode{}, &file), kFileNotFound);
  EXPECT_EQ(describeFailure("N", kFileNotFound), "N: 2 File Not Found");
  EXPECT_EQ(describeFailure("D", kAccessDenied), "D: 5 Access Denied") << "an older failure explains nothing";
}

}  // namespace
}  // namespace vorka::cli
