/*
 * Checks which folder defaultScriptFolder picks and whether it reports it as found, using an
 * in-memory file system. The first test runs a table of homes and existing directories, with
 * separate expectations for Windows and for other platforms. The second puts a plain file at the
 * engine folder's path.
 */
#include "data/script_folders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/memory_file_system.h"

namespace vorka::data {
namespace {

TEST(ScriptFolders, FirstExistingEngineFolderElseTheProgramsOwn) {
  struct Case {
    const char* what;
    std::string home;
    std::vector<std::string> directories;  // made before the search
    ScriptFolderDefault expected;
  };
#ifdef _WIN32
  // Windows: the setup's own default folder, whatever the home.
  const Case cases[] = {
      {"the game's folder", "C:\\Users\\q", {"C:\\GAMES\\QUAKE\\ID1"}, {"C:\\GAMES\\QUAKE\\ID1\\", true}},
      {"only its parent", "C:\\Users\\q", {"C:\\GAMES\\QUAKE"}, {"C:\\GAMES\\QUAKE\\ID1\\", false}},
      {"no home", "", {"C:\\GAMES\\QUAKE\\ID1"}, {"C:\\GAMES\\QUAKE\\ID1\\", true}},
  };
#else
  // Here the home decides the path. A home of / must not double the slash, and an empty home gives
  // an empty folder even though /.darkplaces/id1 exists, so it is not taken for the root.
  const Case cases[] = {
      {"darkplaces' folder", "/home/q", {"/home/q/.darkplaces/id1"}, {"/home/q/.darkplaces/id1/", true}},
      {"only its parent", "/home/q", {"/home/q/.darkplaces"}, {"/home/q/.local/share/vorka/scripts/", false}},
      {"another user's",
       "/home/q",
       {"/home/r/.darkplaces/id1"},
       {"/home/q/.local/share/vorka/scripts/", false}},
      {"the root as home", "/", {"/.darkplaces/id1"}, {"/.darkplaces/id1/", true}},
      {"no home", "", {"/.darkplaces/id1"}, {"", false}},
  };
#endif
  for (const Case& c : cases) {
    // A new file system per case keeps one case's directories from satisfying the next search.
    platform::MemoryFileSystem fs;
    for (const std::string& d : c.directories) ASSERT_EQ(fs.createDirectory(d), kOk);
    const ScriptFolderDefault found = defaultScriptFolder(fs, c.home);
    EXPECT_EQ(found.folder, c.expected.folder) << c.what;
    EXPECT_EQ(found.found, c.expected.found) << c.what;
  }
}

// A file where the engine's folder would be is not a script folder.
TEST(ScriptFolders, AFileIsNotAFolder) {
#ifdef _WIN32
  const std::string parent = "C:\\GAMES\\QUAKE";
  const std::string folder = parent + "\\ID1";
#else
  const std::string parent = "/home/q/.darkplaces";
  const std::string folder = parent + "/id1";
#endif
  platform::MemoryFileSystem fs;
  ASSERT_EQ(fs.createDirectory(parent), kOk);
  std::unique_ptr<platform::File> file;
  ASSERT_EQ(fs.open(folder, {.disposition = platform::Disposition::kCreateOrTruncate}, &file), kOk);
  // The path exists, so a search that tested only for existence would fail here.
  EXPECT_FALSE(defaultScriptFolder(fs, "/home/q").found);
}

}  // namespace
}  // namespace vorka::data
