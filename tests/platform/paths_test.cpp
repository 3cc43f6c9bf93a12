/*
 * Checks the path helpers from plain text rules up to real files. The first three tests compare
 * strings only: drive letters and backslashes become native paths, and two kinds of tidying differ
 * in whether ".." is resolved. The last test moves the process into a temporary directory,
 * compares full paths with the directory the system then reports, and uses a symbolic link to show
 * why ".." has to stay in a full path.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/errors.h"
#include "platform/file_system.h"
#include "tests/support/temp_dir.h"

namespace vorka::platform {
namespace {

TEST(NativePath, TurnsRecordNamesIntoNativePaths) {
  struct Case {
    std::string_view name;
    std::string_view native;
  };
  const Case cases[] = {
      {"C:\\GAMES\\QUAKE\\ID1\\", "/GAMES/QUAKE/ID1/"},
      {"c:\\quake\\id1\\MSG.CFG", "/quake/id1/MSG.CFG"},
      {"D:MSG.CFG", "MSG.CFG"},  // drive-relative: relative to the current directory
      {"C:", ""},
      {"/home/q/id1/", "/home/q/id1/"},
      {"sub\\dir/MSG.CFG", "sub/dir/MSG.CFG"},
      {"MSG.CFG", "MSG.CFG"},
      {"1:\\X", "1:/X"},       // not a drive letter
      {"AB:\\X", "AB:/X"},     // the colon must be the second byte
      {"X\\C:\\Y", "X/C:/Y"},  // a drive only at the start
      {"\xE9t\xE9\\\x81.cfg", "\xE9t\xE9/\x81.cfg"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nativePath(c.name), c.native) << c.name;
  }
}

TEST(FoldPath, FoldsDotsAndRepeatedSlashes) {
  struct Case {
    std::string_view path;
    std::string_view folded;
  };
  // A ".." removes the name before it and stops at the root, so "/../.." gives "/". A trailing
  // slash survives: "/a/b/.." gives "/a" but "/a/b/../" gives "/a/". Only whole components count
  // as dots, which leaves "..b" and "c." alone.
  const Case cases[] = {
      {"/", "/"},        {"/a/b", "/a/b"},    {"/a/./b", "/a/b"},
      {"/a/../b", "/b"}, {"/../..", "/"},     {"//a///b//", "/a/b/"},
      {"/a/b/..", "/a"}, {"/a/b/../", "/a/"}, {"/a/..b/c.", "/a/..b/c."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(foldPath(c.path), c.folded) << c.path;
  }
}

TEST(CleanPath, DropsDotsAndRepeatedSlashesAndKeepsParents) {
  struct Case {
    std::string_view path;
    std::string_view cleaned;
  };
  // The same input separates the two functions: "/a/../b" folds to "/b" but is cleaned to itself.
  const Case cases[] = {
      {"/", "/"},
      {"/a/./b", "/a/b"},
      {"//a///b//", "/a/b/"},
      {"/a/../b", "/a/../b"},
      {"/a/b/../", "/a/b/../"},
      {"/../x", "/../x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cleanPath(c.path), c.cleaned) << c.path;
  }
}

TEST(FullPath, ResolvesAgainstTheCurrentDirectory) {
  FileSystem& fs = systemFileSystem();
  testing::TempDir dir;
  // The current directory belongs to the whole process, so the old one is kept and set again at
  // the end.
  std::string saved;
  ASSERT_EQ(fs.currentDirectory(&saved), kOk);
  ASSERT_EQ(fs.setCurrentDirectory(dir.path()), kOk);
  std::string here;
  ASSERT_EQ(fs.currentDirectory(&here), kOk);  // the temporary directory may sit behind a link
  struct Case {
    std::string_view name;
    std::string_view full;
  };
  // Each expected value is the part after the current directory. The empty name adds nothing, not
  // even a slash.
  const Case cases[] = {
      {"VORKA.TPS", "/VORKA.TPS"}, {"id1/../SETUP.TPS", "/id1/../SETUP.TPS"},
      {"./id1/./x", "/id1/x"},     {"", ""},
      {"id1/", "/id1/"},
  };
  for (const Case& c : cases) {
    std::string full;
    EXPECT_EQ(fullPath(fs, c.name, &full), kOk) << c.name;
    EXPECT_EQ(full, here + std::string(c.full)) << c.name;
  }
  std::string absolute;
  EXPECT_EQ(fullPath(fs, "/abs/./x/../name", &absolute), kOk);
  EXPECT_EQ(absolute, "/abs/x/../name");
  const std::string fifteenUp = "../../../../../../../../../../../../../../../";
  std::string up;
  EXPECT_EQ(fullPath(fs, fifteenUp + "x", &up), kOk);
  EXPECT_EQ(up, here + "/" + fifteenUp + "x");

  // Through a symbolic link ".." is the parent of the link's target: the path names the file the
  // operating system opens, where folding "link/.." away would name another one.
  ASSERT_TRUE(std::filesystem::create_directories(dir.file("real/deep")));
  // The target is relative to the directory that holds the link, so it means real/deep inside the
  // temporary directory.
  std::filesystem::create_directory_symlink("real/deep", dir.file("link"));
  testing::writeFile(dir.file("real/F"), "beside the target");
  std::string throughLink;
  // The system follows link to real/deep, then ".." to real, and so reaches real/F. Folding first
  // would give F in the current directory, which the check below shows does not exist.
  EXPECT_EQ(fullPath(fs, "link/../F", &throughLink), kOk);
  EXPECT_EQ(testing::readFile(throughLink), "beside the target");
  EXPECT_FALSE(fs.exists(here + "/F"));
  ASSERT_EQ(fs.setCurrentDirectory(saved), kOk);
}

}  // namespace
}  // namespace vorka::platform
