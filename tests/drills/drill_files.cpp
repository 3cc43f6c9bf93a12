/*
 * Runs the drill program as a child process and judges what it left on disk. startFiles has it
 * make the starting files once and keeps their bytes, which writeFiles lays out afresh for a run.
 * drillCommand builds the child's command line, and parseSaveRun turns its tab-separated report
 * into numbers. Afterwards checkerFindings looks at a file's structure, while storedVariant loads
 * it through the program's own readers and matches it against the drill data. That load may
 * complete a pending commit log, so check the raw file first.
 */
#include "tests/drills/drill_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sstream>

#include "data/font_file.h"
#include "data/message_file.h"
#include "data/setup_file.h"
#include "platform/errors.h"
#include "platform/file_system.h"
#include "tests/drills/drill_data.h"
#include "tests/support/temp_dir.h"
#include "tps/checker.h"

namespace vorka::drills {
namespace {

template <typename Record>
bool sameRecords(const std::vector<Record>& a, const std::vector<Record>& b) {
  // The four-iterator form returns false for lists of unequal length, so 5 letters never match 40.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const Record& x, const Record& y) { return x.toBytes() == y.toBytes(); });
}

std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    // On the last field tab is npos, and substr cuts the huge length to the rest of the line. A
    // line ending in a tab thus gives a final empty field, so a report with an empty notice still
    // has its three parts.
    parts.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return parts;
    start = tab + 1;
  }
}

}  // namespace

bool stoppedDead(const Finished& finished) {
#ifdef _WIN32
  // TerminateProcess ends a child with an exit status, not a signal, so a status reserved for the
  // drills marks the kill.
  return finished.exited && finished.status == kStoppedDeadStatus;
#else
  return !finished.exited && finished.signal == SIGKILL;
#endif
}

const char* kindName(Kind kind) {
  switch (kind) {
    case Kind::kMessages:
      return "messages";
    case Kind::kSetup:
      return "setup";
    case Kind::kFont:
      break;
  }
  return "font";
}

const char* kindFileName(Kind kind) {
  switch (kind) {
    case Kind::kMessages:
      return "VORKA.TPS";
    case Kind::kSetup:
      return "SETUP.TPS";
    case Kind::kFont:
      break;
  }
  return kFontName;
}

std::vector<std::string> drillCommand(const std::string& dir, const std::vector<std::string>& args) {
  std::vector<std::string> argv{VORKA_DRILL, dir};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

SaveRun parseSaveRun(Finished finished) {
  SaveRun run;
  std::istringstream lines(finished.output);
  std::string line;
  bool load = false;
  bool save = false;
  while (std::getline(lines, line)) {
    const std::vector<std::string> parts = splitTabs(line);
    if (line.rfind("load ", 0) == 0 && parts.size() == 3) {
      run.loadCode = std::stoi(parts[0].substr(5));
      run.loadCount = std::stoull(parts[1]);
      run.loadNotice = parts[2];
      load = true;
    } else if (line.rfind("save ", 0) == 0 && parts.size() == 3) {
      run.saveCode = std::stoi(parts[0].substr(5));
      run.saveFile = parts[1];
      run.saveNotice = parts[2];
      save = true;
    } else if (line.rfind("calls ", 0) == 0 && parts.size() == 2) {
      // For "calls 12" the number starts at offset 6. The second field's first seven characters
      // are skipped unchecked, and a shorter field makes substr throw.
      run.calls = std::stoull(parts[0].substr(6));
      run.writes = std::stoull(parts[1].substr(7));
    }
  }
  // The calls line is not required here; without it, calls and writes keep their initial values.
  run.printed = load && save;
  run.finished = std::move(finished);
  return run;
}

Files readFiles(const std::string& dir) {
  Files files;
  for (const std::string& name : fileNames(dir)) files[name] = testing::readFile(dir + "/" + name);
  return files;
}

void writeFiles(const std::string& dir, const Files& files) {
  for (const auto& [name, bytes] : files) testing::writeFile(dir + "/" + name, bytes);
}

std::vector<std::string> fileNames(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code error;
  // With the error code, a directory that cannot be opened gives an empty list instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified, and callers compare these lists element by element.
  std::sort(names.begin(), names.end());
  return names;
}

const Files& startFiles() {
  // The child runs on the first call only. The directory goes when the lambda returns, so the
  // bytes are read into memory before that. A failed start is reported but does not stop the
  // caller.
  static const Files files = [] {
    testing::TempDir dir;
    const Finished init = runToEnd(drillCommand(dir.path(), {"init"}), kChildTimeout);
    EXPECT_TRUE(init.exited && init.status == 0) << "the drill program could not write the start files";
    return readFiles(dir.path());
  }();
  return files;
}

// Returns the number of the matching variant, or -1. `why` must not be null, since mismatches are
// written through it; an empty `name` selects the kind's usual file.
int storedVariant(const std::string& dir, Kind kind, std::string* why, const std::string& name) {
  platform::FileSystem& fs = platform::systemFileSystem();
  const std::string base = dir + "/" + (name.empty() ? kindFileName(kind) : name);
  data::Outcome outcome;
  int variant = -1;
  if (kind == Kind::kMessages) {
    // The message file's name without its default extension, as the program names it.
    data::MessageFile file(fs, base.substr(0, base.size() - 4));
    std::vector<records::MessageRecord> list;
    outcome = file.load(&list);
    for (int v = 0; v <= 3 && variant < 0; ++v) {
      if (sameRecords(list, drillMessages(v))) variant = v;
    }
    if (variant < 0) *why = std::to_string(list.size()) + " messages of no variant";
  } else if (kind == Kind::kSetup) {
    data::SetupFile file(fs, base.substr(0, base.size() - 4));
    records::SetupRecord cfg;
    outcome = file.read(&cfg);
    for (int v = 0; v <= 3 && variant < 0; ++v) {
      if (cfg.toBytes() == drillSetup(v).toBytes()) variant = v;
    }
    if (variant < 0) *why = "a setup record of no variant";
  } else {
    data::FontFileName fontName;
    fontName = base;
    // A path that does not come back whole was cut to the field's size, and reading it would look
    // for another file.
    if (fontName.clipped() != base) {
      *why = "the path " + base + " is too long for a font file name";
      return -1;
    }
    data::EditorLetterTable table;
    data::FontLoad how = data::FontLoad::kLoaded;
    outcome = data::readFontFile(fs, &fontName, &table, &how);
    // Fonts are matched against variants 0 and 1 only, unlike the other kinds, which go up to 3.
    for (int v = 0; v <= 1 && variant < 0; ++v) {
      if (sameRecords(table.entries(), drillLetters(v))) variant = v;
    }
    if (variant < 0) *why = std::to_string(table.size()) + " letters of no variant";
    if (how != data::FontLoad::kLoaded) variant = -1;
  }
  // Matching data is not enough: an error code or even a notice with a good code means the start
  // was not normal, and overrides the variant found.
  if (!outcome.ok() || !outcome.notice.empty()) {
    *why = "the start-up read gave " + std::to_string(outcome.code) + " " + outcome.notice;
    return -1;
  }
  return variant;
}

std::vector<std::string> checkerFindings(const std::string& path, bool closed) {
  std::vector<std::string> findings;
  const int code = tps::checkPath(platform::systemFileSystem(), path, {.closed = closed}, &findings);
  // A check that fails to run becomes a finding itself, so an empty list always means that the
  // check ran and reported nothing.
  if (code != kOk) findings.push_back("the check could not run: " + std::to_string(code));
  return findings;
}

}  // namespace vorka::drills
