// TEST-ONLY: what the drill tests need around the drill program: its command lines, its answers,
// and what a directory holds afterwards as the program's own start-up reads and the checker see it.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace vorka::drills {

using testing::ChildProcess;
using testing::Finished;
using testing::runToEnd;

// The exit status of a drill program stopped dead on Windows, which has no SIGKILL.
inline constexpr int kStoppedDeadStatus = 137;
// Whether the child was stopped dead: by SIGKILL, or on Windows by its stand-in.
bool stoppedDead(const Finished& finished);

// Every child must end within this; a drill child normally takes well under a second.
inline constexpr std::chrono::milliseconds kChildTimeout{20000};

enum class Kind : std::uint8_t { kMessages, kSetup, kFont };
inline constexpr Kind kKinds[] = {Kind::kMessages, Kind::kSetup, Kind::kFont};
const char* kindName(Kind kind);      // the drill program's WHAT
const char* kindFileName(Kind kind);  // the file it works on: VORKA.TPS, SETUP.TPS, DRILL.FNT

// The drill program's command line for `dir` and `args`.
std::vector<std::string> drillCommand(const std::string& dir, const std::vector<std::string>& args);

// What one "save" run of the drill program printed.
struct SaveRun {
  Finished finished;
  bool printed = false;  // both answer lines were there
  int loadCode = -1;
  std::size_t loadCount = 0;  // the messages, setup records or letters the load read
  std::string loadNotice;
  int saveCode = -1;
  std::string saveFile;
  std::string saveNotice;
  std::uint64_t calls = 0;  // with FAULT count
  std::uint64_t writes = 0;
};
SaveRun parseSaveRun(Finished finished);

// The files of a directory and their contents, to lay the same start out again and again.
using Files = std::map<std::string, std::string>;
Files readFiles(const std::string& dir);
void writeFiles(const std::string& dir, const Files& files);
std::vector<std::string> fileNames(const std::string& dir);
// The three files as the program leaves them after a normal run with variant 0, made once by the
// drill program itself ("init").
const Files& startFiles();

// Which variant of drill_data.h the file of `kind` in `dir` holds, read the way the program reads
// it at start-up (load the list, read the setup, read the font); -1 with *why when the read fails,
// carries a notice, or finds no variant (0 to 3; a font 0 or 1). `name` overrides the
// file name (for the files saved beside).
int storedVariant(const std::string& dir, Kind kind, std::string* why, const std::string& name = "");

// The checker's findings for the file at `path`.
std::vector<std::string> checkerFindings(const std::string& path, bool closed);

}  // namespace vorka::drills
