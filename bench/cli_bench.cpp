// The command line timed from outside, whole processes: vorka-cli import of realistic messages
// into a new file and over a file of the same count, and vorka-cli dump to /dev/null, beside a
// small C program doing the same with SQLite (sqlite_messages_cli) and beside the floor (the
// import's bytes written once, one force, a force of the folder). Then how the import's time
// grows from 4096 to 32767 messages, the file sizes, and the forces of one import (by strace,
// when it is installed). `cli_bench --messages PATH` writes the messages alone, for a profile.
//
// The messages are generated deterministically: texts of 1 to 255 characters (mean near 59) of
// chat words, now and then a quote, a backslash or a Latin-1 letter, and every field filled.
// Each round runs every figure once, side by side; the figures are the medians of the rounds
// with their range.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 9;
constexpr int kMessages = 32767;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "cli_bench: %s\n", what.c_str());
  std::exit(1);
}

// Runs `argv` with standard input from `in` and standard output to `out`; its wall time in ms.
double run(const std::vector<std::string>& argv, const std::string& in, const std::string& out) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const auto start = Clock::now();
  pid_t pid = -1;
  const int error = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) fail("cannot start " + argv[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail(argv[0] + " " + argv[1] + " failed");
  return ms;
}

// A deterministic generator (a 64-bit linear congruential one): the same messages on every run.
class Random {
 public:
  std::uint32_t next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(state_ >> 33);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
  double unit() { return (next() + 0.5) / 2147483648.0; }

 private:
  std::uint64_t state_ = 0x5EEDULL;
};

// The JSON string of `text` given as bytes (Latin-1), escaped as vorka-cli dump escapes.
std::string jsonString(const std::string& bytes) {
  std::string out = "\"";
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c >= 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", c);
      out += escape;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

struct Messages {
  std::string path;
  double meanLength = 0;
};

// Writes `count` realistic messages as JSON lines to `path`.
Messages writeMessages(const fs::path& path, int count) {
  static const char* const kWords[] = {
      "gg",     "nice",  "shot",   "rocket", "rail",  "quad", "damage", "lag",     "frag", "the",
      "you",    "me",    "team",   "red",    "armor", "mega", "health", "respawn", "map",  "next",
      "camper", "lol",   "thanks", "sorry",  "wait",  "go",   "base",   "flag",    "is",   "on",
      "our",    "enemy", "ready",  "fight",  "again", "what", "a",      "jump",    "pent", "ring"};
  static const char* const kFonts[] = {"DEFFONT.FNT", "NARROW.FNT", "BOLD.FNT", "BARS.FNT"};
  Random random;
  std::ofstream out(path);
  long total = 0;
  for (int i = 1; i <= count; ++i) {
    // Lengths spread like chat: mostly short, a long tail up to the field's 255.
    const int length = std::clamp(1 + static_cast<int>(-std::log(random.unit()) * 59.5), 1, 255);
    std::string text;
    while (static_cast<int>(text.size()) < length) {
      if (!text.empty()) text += ' ';
      const int pick = random.below(100);
      if (pick == 0) {
        text += "\"quoted\"";
      } else if (pick == 1) {
        text += "back\\slash";
      } else if (pick == 2) {
        text += "caf\xE9";
      } else {
        text += kWords[random.below(sizeof kWords / sizeof kWords[0])];
      }
      if (random.below(8) == 0) text += random.below(2) ? "!" : "?";
    }
    text.resize(length);
    if (text.back() == ' ') text.back() = '.';
    total += length;
    char script[16];
    std::snprintf(script, sizeof script, "M%07d.CFG", i);
    out << "{\"MTB:MESSAGETEXT\": " << jsonString(text) << ", \"MTB:SCRIPTNAME\": \"" << script
        << "\", \"MTB:SCROLLDIRECTION\": " << 1 + random.below(5)
        << ", \"MTB:SCROLLDELAY\": " << 1 + random.below(20) << ", \"MTB:ROWDELAY\": " << 1 + random.below(20)
        << ", \"MTB:FULLLINESCROLL\": " << 1 + random.below(5) << ", \"MTB:ANONYMOUS\": " << random.below(2)
        << ", \"MTB:MESSAGECHAR\": " << 33 + random.below(94) << ", \"MTB:FONT\": \""
        << kFonts[random.below(4)] << "\", \"MTB:OLDQUAKE\": " << random.below(2) << "}\n";
  }
  if (!out) fail("cannot write " + path.string());
  return {path.string(), static_cast<double>(total) / count};
}

struct Range {
  double median = 0, low = 0, high = 0;
};

Range rangeOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {(v[v.size() / 2] + v[(v.size() - 1) / 2]) / 2, v.front(), v.back()};
}

std::string ms(const Range& r) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f ms (%.1f-%.1f)", r.median, r.low, r.high);
  return text;
}

// How many forces (fsync, fdatasync) one run of `argv` makes, counted by strace; -1 without it.
int forcesOf(const std::vector<std::string>& argv, const std::string& in, const fs::path& work) {
  if (std::system("command -v strace > /dev/null") != 0) return -1;
  const fs::path trace = work / "forces.trace";
  std::string cmd = "strace -f -qq -e trace=fsync,fdatasync,sync_file_range -o " + trace.string();
  for (const auto& a : argv) cmd += " '" + a + "'";
  cmd += " < " + in + " > /dev/null";
  if (std::system(cmd.c_str()) != 0) fail("strace run failed");
  std::ifstream lines(trace);
  int count = 0;
  for (std::string line; std::getline(lines, line);)
    if (line.find("sync") != std::string::npos && line.find("= 0") != std::string::npos) ++count;
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  // `cli_bench --messages PATH` only writes the 32767 messages, for a profile of one import.
  if (argc == 3 && std::string(argv[1]) == "--messages") {
    writeMessages(argv[2], kMessages);
    return 0;
  }
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : kRuns;
  // The working folder sits beside the build: on the disk whose forces are measured (a temp
  // folder may be memory).
  const fs::path work = fs::path(WORK_FOLDER) / ("cli-bench-" + std::to_string(::getpid()));
  fs::create_directories(work);
  const std::string cli = VORKA_CLI_PROGRAM;
  const std::string sqlite = SQLITE_CLI_PROGRAM;
  const Messages messages = writeMessages(work / "messages.jsonl", kMessages);
  const std::string tps = (work / "VORKA.TPS").string();
  const std::string db = (work / "messages.db").string();
  const std::string overTps = (work / "OVER.TPS").string();
  const std::string overDb = (work / "over.db").string();
  const std::string floorFile = (work / "floor.bin").string();
  const std::string none = "/dev/null";

  const std::vector<std::string> importTps = {cli, "import", "--kind", "message", tps};
  const std::vector<std::string> importDb = {sqlite, "import", db};
  // The files that re-imports write over, each holding the 32767 messages already.
  run({cli, "import", "--kind", "message", overTps}, messages.path, none);
  run({sqlite, "import", overDb}, messages.path, none);
  const auto tpsSize = static_cast<long>(fs::file_size(overTps));
  const auto dbSize = static_cast<long>(fs::file_size(overDb));

  std::map<std::string, std::vector<double>> times;
  for (int round = 0; round < runs; ++round) {
    fs::remove(tps);
    times["import"].push_back(run(importTps, messages.path, none));
    fs::remove(db);
    times["import sqlite"].push_back(run(importDb, messages.path, none));
    fs::remove(floorFile);
    times["floor"].push_back(run({sqlite, "floor", std::to_string(tpsSize), floorFile}, messages.path, none));
    times["reimport"].push_back(run({cli, "import", "--kind", "message", overTps}, messages.path, none));
    times["reimport sqlite"].push_back(run({sqlite, "import", overDb}, messages.path, none));
    times["dump"].push_back(run({cli, "dump", overTps}, none, none));
    times["dump sqlite"].push_back(run({sqlite, "dump", overDb}, none, none));
  }

  // The import's growth: new files of 4096 to 32767 messages, each count its own lines.
  const std::vector<int> counts = {4096, 8192, 16384, kMessages};
  std::map<int, std::string> lines;
  for (const int count : counts) {
    lines[count] = count == kMessages
                       ? messages.path
                       : writeMessages(work / ("messages-" + std::to_string(count) + ".jsonl"), count).path;
  }
  std::map<int, std::vector<double>> growth;
  for (int round = 0; round < runs; ++round) {
    for (const int count : counts) {
      fs::remove(tps);
      growth[count].push_back(run(importTps, lines[count], none));
    }
  }

  const auto ratio = [&](const char* ours, const char* theirs) {
    return rangeOf(times[ours]).median / rangeOf(times[theirs]).median;
  };
  std::printf("%d realistic messages, text mean %.1f characters; %d rounds, medians (range)\n\n", kMessages,
              messages.meanLength, runs);
  std::printf("| What | VORKA | Reference | Ratio | Target |\n|---|---|---|---|---|\n");
  std::printf("| import into a new file | %s | SQLite %s | %.2f | at most 1.0 |\n",
              ms(rangeOf(times["import"])).c_str(), ms(rangeOf(times["import sqlite"])).c_str(),
              ratio("import", "import sqlite"));
  std::printf("| the same import against the floor | | floor %s | %.2f | at most 3 |\n",
              ms(rangeOf(times["floor"])).c_str(), ratio("import", "floor"));
  std::printf("| re-import over a file of %d | %s | SQLite %s | %.2f | at most 1.0 |\n", kMessages,
              ms(rangeOf(times["reimport"])).c_str(), ms(rangeOf(times["reimport sqlite"])).c_str(),
              ratio("reimport", "reimport sqlite"));
  std::printf("| the re-import against the floor | | | %.2f | at most 3 |\n", ratio("reimport", "floor"));
  std::printf("| dump to /dev/null | %s | SQLite SELECT as JSON lines %s | %.2f | at most 1.0 |\n",
              ms(rangeOf(times["dump"])).c_str(), ms(rangeOf(times["dump sqlite"])).c_str(),
              ratio("dump", "dump sqlite"));
  std::printf("| file size | %ld bytes | SQLite %ld bytes | %.2f | at most 0.6 |\n", tpsSize, dbSize,
              static_cast<double>(tpsSize) / static_cast<double>(dbSize));
  fs::remove(tps);
  fs::remove(db);
  const int tpsForces = forcesOf(importTps, messages.path, work);
  const int dbForces = forcesOf(importDb, messages.path, work);
  std::printf("| forces of an import into a new file (strace) | %d | SQLite %d | | constant |\n", tpsForces,
              dbForces);

  std::printf("\nImport into a new file by count (per message against 4096's):\n");
  const double base = rangeOf(growth[counts.front()]).median / counts.front();
  for (const int count : counts) {
    const Range r = rangeOf(growth[count]);
    std::printf("  %5d messages: %s, %.2f us a message, %.2f x linear\n", count, ms(r).c_str(),
                1000.0 * r.median / count, r.median / count / base);
  }
  std::printf("  target: at most 1.2 x linear at %d\n", kMessages);
  fs::remove_all(work);
  return 0;
}
