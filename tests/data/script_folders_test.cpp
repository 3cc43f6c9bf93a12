/*
 * Checks how defaultScriptFolder picks a folder from a home directory and what exists in an
 * in-memory file system. The result pairs a folder with a flag saying whether an existing engine
 * folder was found.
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
    // A non-empty folder ends in a slash, and the fallback is returned with false even though it
    // was never created. An empty home gives an empty folder, not a path from the root.
    ScriptFolderDefault expected;
  };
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
  for (const Case& c : cases) {
    // A fresh file system per case keeps one case's directories from satisfying the next.
    platform::MemoryFileSystem fs;
    for (const std::string& d : c.directories) ASSERT_EQ(fs.createDirectory(d), kOk);
    const ScriptFolderDefault found = defaultScriptFolder(fs, c.home);
    EXPECT_EQ(found.folder, c.expected.folder) << c.what;
    EXPECT_EQ(found.found, c.expected.found) << c.what;
  }
}

// A file where the engine's folder would be is not a script folder.
TEST(ScriptFolders, AFileIsNotAFolder) {
  platform::MemoryFileSystem fs;
  // The parent must exist so that only the last component, a file, decides the result.
  ASSERT_EQ(fs.createDirectory("/home/q/.darkplaces"), kOk);
  std::unique_ptr<platform::File> file;
  ASSERT_EQ(
      fs.open("/home/q/.darkplaces/id1", {.disposition = platform::Disposition::kCreateOrTruncate}, &file),
      kOk);
  EXPECT_FALSE(defaultScriptFolder(fs, "/home/q").found);
}

}  // namespace
}  // namespace vorka::data
