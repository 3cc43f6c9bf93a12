/*
 * Checks how a table name as a program gives it becomes a file path, a table name and a display
 * name. The names are relative, so the test makes a temporary directory current and expects
 * results under it. A table of cases runs first, then the cases that need a real directory or
 * POSIX.
 */
#include "tps/file_name.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/errors.h"
#include "platform/file_system.h"
#include "tests/support/temp_dir.h"

namespace vorka::tps {
namespace {

TEST(FileName, Resolution) {
  platform::FileSystem& fs = platform::systemFileSystem();
  vorka::testing::TempDir dir;
  const std::string d = dir.path();
  // An existing plain file, so that "\!" after it is seen to split off a table, as it does after
  // NEW, which does not exist.
  testing::writeFile(dir.file("PLAIN.TPS"), "x");
  std::string current;
  ASSERT_EQ(fs.currentDirectory(&current), kOk);
  ASSERT_EQ(fs.setCurrentDirectory(d), kOk);
  // A dot counts only in the last component: dir.x\FONT still gains .TPS, while FONT. loses its
  // dot and gains nothing. The N rows bracket the length limit: 259 characters pass, 260 fail.
  struct Case {
    std::string name;
    int code;
    std::string path;  // in d
    std::string table;
    std::string display;  // in d
  } cases[] = {
      {"SETUP", kOk, "SETUP.TPS", "UNNAMED", "SETUP.TPS"},
      {"VORKA   ", kOk, "VORKA.TPS", "UNNAMED", "VORKA.TPS"},
      {"DEFFONT.FNT", kOk, "DEFFONT.FNT", "UNNAMED", "DEFFONT.FNT"},
      {"FONT.", kOk, "FONT", "UNNAMED", "FONT"},
      {"dir.x\\FONT", kOk, "dir.x/FONT.TPS", "UNNAMED", "dir.x/FONT.TPS"},
      {"SUB\\..\\A.B\\C", kOk, "SUB/../A.B/C.TPS", "UNNAMED", "SUB/../A.B/C.TPS"},
      {"PLAIN.TPS\\!msgs", kOk, "PLAIN.TPS", "MSGS", "PLAIN.TPS\\!MSGS"},
      {"NEW\\!Other", kOk, "NEW.TPS", "OTHER", "NEW.TPS\\!OTHER"},
      {"", kInvalidFilename, "", "", ""},
      {"    ", kInvalidFilename, "", "", ""},
      {std::string(255, 'N') + ".TPS", kOk, std::string(255, 'N') + ".TPS", "UNNAMED",
       std::string(255, 'N') + ".TPS"},
      {std::string(256, 'N') + ".TPS", kInvalidFilename, "", "", ""},
  };
  for (const Case& c : cases) {
    ResolvedName resolved;
    EXPECT_EQ(resolveFileName(fs, c.name, &resolved), c.code) << c.name;
    // A refused name has only its code checked.
    if (c.code != kOk) continue;
    EXPECT_EQ(resolved.path, dir.file(c.path)) << c.name;
    EXPECT_EQ(resolved.table, c.table) << c.name;
    EXPECT_EQ(resolved.displayName, dir.file(c.display)) << c.name;
  }

  // "\!" after an existing directory is part of the file name.
  ASSERT_TRUE(std::filesystem::create_directory(dir.file("SUB")));
  ResolvedName resolved;
  ASSERT_EQ(resolveFileName(fs, "SUB\\!x", &resolved), kOk);
  EXPECT_EQ(resolved.path, dir.file("SUB/!x.TPS"));
  EXPECT_EQ(resolved.table, "UNNAMED");
#ifndef _WIN32
  // A Windows-style absolute name loses its drive on POSIX, which has none.
  ASSERT_EQ(resolveFileName(fs, "C:" + d + "/Q", &resolved), kOk);
  EXPECT_EQ(resolved.path, d + "/Q.TPS");
#endif

  // The current directory belongs to the whole process, so later tests would inherit the temporary
  // one.
  ASSERT_EQ(fs.setCurrentDirectory(current), kOk);
}

}  // namespace
}  // namespace vorka::tps
