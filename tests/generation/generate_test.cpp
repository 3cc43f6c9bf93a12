#include "generation/generate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "platform/errors.h"
#include "platform/fault_injecting_file_system.h"
#include "platform/memory_file_system.h"

namespace vorka::generation {
namespace {

using platform::Call;
using platform::FaultInjectingFileSystem;
using platform::MemoryFileSystem;
using testing::glyph;

// The script directory "C:\Q\" exists; a forced file keeps its name, as on journaling file
// systems, so that a power cut leaves exactly what generation forced to disk.
struct Disk {
  MemoryFileSystem fs{MemoryFileSystem::Options{.sync_makes_name_durable = true}};
  Disk() { EXPECT_EQ(fs.createDirectory("/Q"), kOk); }
};

// The name the system gives the script at `path` of the memory disk ("/Q/G1.CFG"): Windows keeps
// the record's drive and backslashes ("C:\Q\G1.CFG"); POSIX, which has no drives, drops it.
std::string native(std::string path) {
#ifdef _WIN32
  std::replace(path.begin(), path.end(), '/', '\\');
  return "C:" + path;
#else
  return path;
#endif
}

// The content of `path`, or "<missing>".
std::string content(platform::FileSystem& fs, const std::string& path) {
  std::unique_ptr<platform::File> file;
  // Any failure to open counts as missing. An existing empty script gives "" instead, and the
  // tests depend on telling the two apart.
  if (fs.open(path, {platform::Access::kRead, platform::Sharing::kDenyNone}, &file) != kOk)
    return "<missing>";
  std::uint64_t length = 0;
  std::size_t done = 0;
  EXPECT_EQ(file->length(&length), kOk);
  std::string bytes(length, '\0');
  EXPECT_EQ(file->read(0, bytes.data(), bytes.size(), &done), kOk);
  return bytes;
}

// Only I, T and L have glyphs, 1, 3 and 2 columns wide. A blank column separates letters, so "IT"
// renders to 1 + 1 + 3 = 5 columns. The golden files and the length of the chain depend on these
// shapes.
records::LetterTable font() {
  const std::vector<records::LetterRecord> rows = {
      glyph('I', 1, 1, "X", "X", "X", "X"),
      glyph('T', 1, 3, "XXX", " X ", " X ", " X "),
      glyph('L', 1, 2, "X", "X", "X", "XX"),
  };
  return records::LetterTable(rows);
}

std::string golden(const std::string& name) {
  // Binary mode keeps the CR LF line ends as stored, since the comparison is byte for byte.
  std::ifstream in(std::string(VORKA_SOURCE_DIR) + "/tests/generation/golden/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

struct Job {
  records::MessageRecord message = records::MessageRecord::newMessageDefaults();
  records::SetupRecord setup = records::SetupRecord::setupDefaults();
  Job() {
    // This is the directory Disk creates as "/Q": the drive is dropped and the backslashes become
    // slashes. The script name is appended directly, so the trailing backslash is needed.
    setup.QUAKECFGDIR = "C:\\Q\\";
    message.MESSAGECHAR = '#';
  }
  // Changes this Job in place and returns it by reference. On a temporary, as in
  // chainJob().with(...), the result must be copied into a Job within the same statement; a
  // reference kept to it would dangle.
  Job& with(const std::function<void(Job&)>& change) {
    change(*this);
    return *this;
  }
};

// Effect 1, exit 4, one character per line (W = 5), a chain of five scripts.
Job chainJob() {
  // The width is W = 33 - 28 = 5. Each of the two lines shows one resting frame and four exit
  // frames, so there are ten SAY groups of four lines, each followed by a one-line wait. The limit
  // of 10 is checked after a group: the first script reaches 4, 9, then 14 lines and is cut. The
  // next three open with the pending wait and are cut at 5, then 10 lines. That spreads the groups
  // 3, 2, 2, 2, 1 over five scripts. Changing any of these values can change the chain that other
  // tests spell out.
  Job j;
  j.message.MESSAGETEXT = "IT";
  j.message.SCRIPTNAME = "G1.CFG";
  j.message.SCROLLDIRECTION = 1;
  j.message.FULLLINESCROLL = 4;
  j.message.SCROLLDELAY = 2;
  j.message.ROWDELAY = 3;
  j.message.OLDQUAKE = 0;
  j.setup.NAMELENGTH = 28;
  j.setup.MAXLINESPERSCRIPT = 10;
  return j;
}

TEST(Generate, ScriptsMatchTheirGoldenFiles) {
  struct Case {
    Job job;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {chainJob(), {"G1.CFG", "G1.001", "G1.002", "G1.003", "G1.004"}},
      {Job().with([](Job& j) {  // continuous, W = 3, Quake I lines
         j.message.MESSAGETEXT = "IT";
         j.message.SCRIPTNAME = "G2";
         j.message.SCROLLDIRECTION = 2;
         j.message.FULLLINESCROLL = 4;  // not consulted by the continuous scroll
         j.message.SCROLLDELAY = 1;
         j.setup.NAMELENGTH = 30;
       }),
       {"G2"}},
      {Job().with([](Job& j) {  // stop when full, W = 6, exit 5, the setup's message character
         j.message.MESSAGETEXT = "TI";
         j.message.SCRIPTNAME = "G3.CFG";
         j.message.SCROLLDIRECTION = 3;
         j.message.FULLLINESCROLL = 5;
         j.message.SCROLLDELAY = 1;
         j.message.ROWDELAY = 2;
         j.message.OLDQUAKE = 0;
         j.message.MESSAGECHAR = 0;
         j.setup.MESSAGECHAR = '*';
         j.setup.NAMELENGTH = 27;
       }),
       {"G3.CFG"}},
      {Job().with([](Job& j) {  // top to bottom, anonymous (the name length does not count), exit 2
         j.message.MESSAGETEXT = "L";
         j.message.SCRIPTNAME = "G4.CFG";
         j.message.SCROLLDIRECTION = 4;
         j.message.FULLLINESCROLL = 2;
         j.message.SCROLLDELAY = 1;
         j.message.ROWDELAY = 2;
         j.message.ANONYMOUS = 1;
         j.setup.NAMELENGTH = 99;
       }),
       {"G4.CFG"}},
      {Job().with([](Job& j) {  // bottom to top, no scroll wait, a row wait above 204, code 139
         j.message.MESSAGETEXT = "L I";
         j.message.SCRIPTNAME = "G5.CFG";
         j.message.SCROLLDIRECTION = 5;
         j.message.FULLLINESCROLL = 1;
         j.message.SCROLLDELAY = 0;
         j.message.ROWDELAY = 205;
         j.message.OLDQUAKE = 0;
         j.message.MESSAGECHAR = 0;
         j.setup.MESSAGECHAR = 139;
       }),
       {"G5.CFG"}},
  };
  for (const Case& c : cases) {
    Disk disk;
    GenerationState state;
    const GenerationResult result = generateMessageScript(disk.fs, c.job.message, c.job.setup, font(), state);
    ASSERT_EQ(result.code, kOk) << c.files[0];
    std::vector<std::string> paths;
    for (const std::string& f : c.files) paths.push_back(native("/Q/" + f));
    EXPECT_EQ(result.filesWritten, paths);
    disk.fs.powerCut();  // only what was forced to disk survives
    for (const std::string& f : c.files) EXPECT_EQ(content(disk.fs, "/Q/" + f), golden(f)) << f;
  }
}

TEST(Generate, ReportsWhereTheMessageWasSaved) {
  Disk disk;
  GenerationState state;
  const Job j = chainJob();
  const GenerationResult result = generateMessageScript(disk.fs, j.message, j.setup, font(), state);
  EXPECT_EQ(result.code, kOk);
  EXPECT_EQ(result.caption, "Message Script Saved.");
  EXPECT_EQ(result.text, "The Message has been saved to C:\\Q\\G1.CFG");  // the first script of the chain
  EXPECT_EQ(result.file, native("/Q/G1.CFG"));

  // A second run with the same state counts from 0 again and writes the same chain.
  Disk again;
  EXPECT_EQ(generateMessageScript(again.fs, j.message, j.setup, font(), state).code, kOk);
  for (const std::string& f : result.filesWritten) EXPECT_EQ(content(again.fs, f), content(disk.fs, f)) << f;
}

// Forcing each script keeps its bytes, not its name: the directories are forced too, once each,
// so that a power cut right after the result leaves every script of the chain. A subfolder name
// without a dot puts the first script and its continuations into two directories.
TEST(Generate, ScriptNamesSurviveAPowerCut) {
  MemoryFileSystem fs;  // names become durable only when their directory is forced
  ASSERT_EQ(fs.createDirectory("/Q/SUB"), kOk);
  FaultInjectingFileSystem counted(fs);
  GenerationState state;
  const Job j = chainJob().with([](Job& job) { job.message.SCRIPTNAME = "SUB\\G1"; });
  const GenerationResult result = generateMessageScript(counted, j.message, j.setup, font(), state);
  ASSERT_EQ(result.code, kOk);
  EXPECT_EQ(result.filesWritten,
            (std::vector<std::string>{native("/Q/SUB/G1"), native("/Q/001"), native("/Q/002"),
                                      native("/Q/003"), native("/Q/004")}));
  EXPECT_EQ(counted.count(Call::kSyncDirectory), 2u);
  std::vector<std::string> before;
  for (const std::string& f : result.filesWritten) before.push_back(content(fs, f));
  fs.powerCut();
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_NE(before[i], "<missing>");
    EXPECT_EQ(content(fs, result.filesWritten[i]), before[i]) << result.filesWritten[i];
  }
}

// A directory that cannot be forced fails the run: the scripts were written but are not known
// to last, so the result names the directory and is not a success.
TEST(Generate, AFailingDirectoryForceIsReported) {
  Disk disk;
  FaultInjectingFileSystem faulty(disk.fs);
  faulty.fail(Call::kSyncDirectory, 1, kInputOutputError);
  GenerationState state;
  const Job j = chainJob();
  const GenerationResult result = generateMessageScript(faulty, j.message, j.setup, font(), state);
  EXPECT_EQ(result.code, kInputOutputError);
  EXPECT_EQ(result.caption, "");
  EXPECT_EQ(result.file, native("/Q"));
  EXPECT_EQ(result.filesWritten.size(), 5u);
}

TEST(Generate, UnknownDirectionWritesAnEmptyScript) {
  Disk disk;
  {
    std::unique_ptr<platform::File> old;
    ASSERT_EQ(disk.fs.open("/Q/G1.CFG", {.disposition = platform::Disposition::kCreateOrTruncate}, &old),
              kOk);
    std::size_t done = 0;
    ASSERT_EQ(old->write(0, "old", 3, &done), kOk);
  }
  GenerationState state;
  const Job j = chainJob().with([](Job& job) { job.message.SCROLLDIRECTION = 6; });
  const GenerationResult result = generateMessageScript(disk.fs, j.message, j.setup, font(), state);
  EXPECT_EQ(result.code, kOk);
  EXPECT_EQ(result.filesWritten, std::vector<std::string>{native("/Q/G1.CFG")});
  EXPECT_EQ(content(disk.fs, "/Q/G1.CFG"), "");  // replaced
}

TEST(Generate, LongFileNamesAreUsedWhole) {
  Disk disk;
  const std::string longDir = "/" + std::string(56, 'D') + "/SUB/SUB";
  ASSERT_EQ(disk.fs.createDirectory(longDir), kOk);
  GenerationState state;
  const Job j = chainJob().with([](Job& job) {
    job.setup.QUAKECFGDIR = "C:\\" + std::string(56, 'D') + "\\SUB\\";  // 64 characters
    job.message.SCRIPTNAME = "SUB\\LONG.CFG";                           // a subfolder is allowed
    job.setup.MAXLINESPERSCRIPT = 10000;
  });
  const GenerationResult result = generateMessageScript(disk.fs, j.message, j.setup, font(), state);
  ASSERT_EQ(result.code, kOk);
  EXPECT_EQ(result.filesWritten, std::vector<std::string>{native(longDir + "/LONG.CFG")});
  EXPECT_NE(content(disk.fs, longDir + "/LONG.CFG"), "<missing>");
}

TEST(Generate, MissingScriptDirectoryIsReported) {
  MemoryFileSystem fs;  // no /Q
  GenerationState state;
  const Job j = chainJob();
  const GenerationResult result = generateMessageScript(fs, j.message, j.setup, font(), state);
  EXPECT_EQ(result.code, kPathNotFound);
  EXPECT_EQ(result.text, "Path Not Found");
  EXPECT_EQ(result.caption, "");
  EXPECT_EQ(result.file, native("/Q/G1.CFG"));
}

TEST(Generate, RefusalsWriteNothing) {
  struct Case {
    std::function<void(Job&)> change;
    int code;
  };
  // Each change is applied to a fresh chainJob(), so a row differs from a working job only in what
  // it sets. Limits are tried just outside the accepted range: 4 and 10001 lines, and a name
  // length of 33, which would leave W = 0. "G1.002" and "003" clash because the chain itself would
  // need those names. In the last row, 255 T's scrolled at W = 5 give 1019 + 5 = 1024 groups; with
  // a limit of 5 nearly every group needs its own script, more than three-digit suffixes can
  // number.
  const Case cases[] = {
      {[](Job& j) { j.setup.MAXLINESPERSCRIPT = 4; }, kMaxLinesOutOfRange},
      {[](Job& j) { j.setup.MAXLINESPERSCRIPT = 10001; }, kMaxLinesOutOfRange},
      {[](Job& j) { j.setup.clear(); }, kMaxLinesOutOfRange},  // a setup never set
      {[](Job& j) { j.setup.MAXLINESPERSCRIPT = -5; }, kMaxLinesOutOfRange},
      {[](Job& j) { j.message.MESSAGECHAR = 0, j.setup.MESSAGECHAR = 0; }, kNoMessageCharacter},
      {[](Job& j) { j.message.MESSAGECHAR = 10; }, kLineFeedMessageCharacter},
      {[](Job& j) { j.message.MESSAGECHAR = 0, j.setup.MESSAGECHAR = 10; }, kLineFeedMessageCharacter},
      {[](Job& j) { j.setup.NAMELENGTH = 33; }, kNameLengthTooLarge},
      {[](Job& j) { j.setup.NAMELENGTH = 99; }, kNameLengthTooLarge},
      {[](Job& j) { j.message.SCRIPTNAME = "\\X.CFG"; }, kScriptNameOutsideDirectory},
      {[](Job& j) { j.message.SCRIPTNAME = "/X.CFG"; }, kScriptNameOutsideDirectory},
      {[](Job& j) { j.message.SCRIPTNAME = "D:X.CFG"; }, kScriptNameOutsideDirectory},
      {[](Job& j) { j.message.SCRIPTNAME = "..\\X.CFG"; }, kScriptNameOutsideDirectory},
      {[](Job& j) { j.message.SCRIPTNAME = "A/../../X"; }, kScriptNameOutsideDirectory},
      {[](Job& j) { j.message.SCRIPTNAME = "SUB\\.."; }, kScriptNameOutsideDirectory},
      {[](Job& j) { j.message.SCRIPTNAME = ""; }, kScriptNameNotRunnable},
      {[](Job& j) { j.message.SCRIPTNAME = "A B.CFG"; }, kScriptNameNotRunnable},
      {[](Job& j) { j.message.SCRIPTNAME = " AB.CFG"; }, kScriptNameNotRunnable},
      {[](Job& j) { j.message.SCRIPTNAME = "A\"B.CFG"; }, kScriptNameNotRunnable},
      {[](Job& j) { j.message.SCRIPTNAME = "A;B.CFG"; }, kScriptNameNotRunnable},
      {[](Job& j) { j.message.SCRIPTNAME = "A\tB.CFG"; }, kScriptNameNotRunnable},
      {[](Job& j) { j.message.SCRIPTNAME = std::string_view("A\0B", 3); }, kScriptNameNotRunnable},
      {[](Job& j) { j.message.SCRIPTNAME = "A\x7f"; }, kScriptNameNotRunnable},
      // The chain is planned first: these need continuation scripts that cannot be named.
      {[](Job& j) { j.message.SCRIPTNAME = "ABCDEFGHIJ.C"; }, kContinuationNameTooLong},
      {[](Job& j) { j.message.SCRIPTNAME = "ABCDEFGHIJKL"; }, kOk},  // no dot: 001, 002, ...
      {[](Job& j) { j.message.SCRIPTNAME = "G1.002"; }, kContinuationNameClash},
      {[](Job& j) { j.message.SCRIPTNAME = "003"; }, kContinuationNameClash},
      {[](Job& j) { j.message.SCRIPTNAME = "G1.005"; }, kOk},  // the chain ends at G1.004
      {[](Job& j) {
         j.message.MESSAGETEXT = std::string(255, 'T');
         j.message.SCROLLDIRECTION = 2;
         j.setup.MAXLINESPERSCRIPT = 5;
       },
       kTooManyContinuations},
  };
  for (const Case& c : cases) {
    Disk disk;
    FaultInjectingFileSystem counted(disk.fs);
    GenerationState state;
    const Job j = chainJob().with(c.change);
    const GenerationResult result = generateMessageScript(counted, j.message, j.setup, font(), state);
    EXPECT_EQ(result.code, c.code) << j.message.SCRIPTNAME.view();
    if (c.code == kOk) continue;
    EXPECT_EQ(result.text, errorText(c.code));
    EXPECT_EQ(result.caption, "");
    // The wrapper is created after Disk has made /Q, so its count covers generation alone. Zero
    // proves that the checks and the planning of the chain come before the first file operation.
    EXPECT_EQ(counted.total(), 0u) << "refused with " << c.code << " but a file was touched";
    EXPECT_TRUE(result.filesWritten.empty());
  }
}

TEST(Generate, StopsAtTheFirstFailingFileOperation) {
  // The chain job writes five files; each is created once, written once (its lines fit the
  // buffer) and forced once (by flush; the close after it has nothing left to force).
  const std::vector<std::string> chain = {native("/Q/G1.CFG"), native("/Q/G1.001"), native("/Q/G1.002"),
                                          native("/Q/G1.003"), native("/Q/G1.004")};
  struct Fault {
    Call call;
    std::uint64_t perFile;
  };
  const Fault faults[] = {{Call::kCreate, 1}, {Call::kWrite, 1}, {Call::kSync, 1}};
  for (const Fault& f : faults) {
    for (std::uint64_t k = 1; k <= 5 * f.perFile; ++k) {
      Disk disk;
      FaultInjectingFileSystem faulty(disk.fs);
      faulty.fail(f.call, k, kDiskFull);
      GenerationState state;
      const Job j = chainJob();
      const GenerationResult result = generateMessageScript(faulty, j.message, j.setup, font(), state);
      const std::size_t failing = static_cast<std::size_t>((k - 1) / f.perFile);
      const std::string where = "call " + std::to_string(static_cast<int>(f.call)) + " #" + std::to_string(k);
      EXPECT_EQ(result.code, kDiskFull) << where;
      EXPECT_EQ(result.text, errorText(kDiskFull));
      EXPECT_EQ(result.caption, "");
      EXPECT_EQ(result.file, chain[failing]) << where;
      EXPECT_EQ(result.filesWritten, std::vector<std::string>(chain.begin(), chain.begin() + failing + 1));
      for (std::size_t later = failing + 1; later < chain.size(); ++later) {
        EXPECT_EQ(content(disk.fs, chain[later]), "<missing>") << where << ": wrote on after the failure";
      }
    }
  }
}

TEST(Generate, ShortWriteAndCrashAreNeverReportedAsSuccess) {
  const Job j = chainJob();
  {
    Disk disk;
    FaultInjectingFileSystem faulty(disk.fs);
    faulty.shortWrite(3, 10);  // the third file's lines
    GenerationState state;
    const GenerationResult result = generateMessageScript(faulty, j.message, j.setup, font(), state);
    EXPECT_EQ(result.code, kAccessDenied);
    EXPECT_EQ(result.file, native("/Q/G1.002"));
  }
  std::uint64_t calls = 0;
  {
    Disk disk;
    FaultInjectingFileSystem counting(disk.fs);
    GenerationState state;
    ASSERT_EQ(generateMessageScript(counting, j.message, j.setup, font(), state).code, kOk);
    calls = counting.total();
  }
  ASSERT_EQ(calls, 5u * 3 + 1);  // and the directory, forced once at the end
  for (std::uint64_t k = 1; k <= calls; ++k) {
    Disk disk;
    FaultInjectingFileSystem faulty(disk.fs);
    faulty.crashAt(k);
    GenerationState state;
    const GenerationResult result = generateMessageScript(faulty, j.message, j.setup, font(), state);
    EXPECT_EQ(result.code, kInputOutputError) << "crash at " << k;
    EXPECT_EQ(result.caption, "") << "crash at " << k;
  }
}

// Random messages, settings and fonts (glyph bounds and cells of any value): every run ends, and
// no script holds more than MAXLINESPERSCRIPT + 7 counted lines before its EXEC line.
TEST(Generate, EveryInputEndsWithBoundedScripts) {
  // The fixed seed repeats the same number sequence on each run, so a failing round can be
  // reproduced from its number.
  std::mt19937 random(20261222);
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const std::string alphabet = "ITL qx-9\xe9";
  for (int round = 0; round < 300; ++round) {
    std::vector<records::LetterRecord> glyphs;
    for (char letter : alphabet) {
      auto cells = [&] {
        std::string row;
        for (int c = 0; c < 5; ++c) row += "X x"[below(3)];
        return row;
      };
      // About one letter in four stays out of the font. Start and end columns run from 0 to 7
      // independently, so a glyph may end before it starts or reach past its five cells.
      if (below(4) != 0)
        glyphs.push_back(glyph(letter, below(8), below(8), cells(), cells(), cells(), cells()));
    }
    Job j;
    std::string text;
    for (int n = below(30); n > 0; --n)
      text += alphabet[static_cast<std::size_t>(below(static_cast<int>(alphabet.size())))];
    j.message.MESSAGETEXT = text;
    j.message.SCRIPTNAME = "R.CFG";
    j.message.SCROLLDIRECTION = static_cast<std::uint8_t>(below(7));
    j.message.FULLLINESCROLL = static_cast<std::uint8_t>(below(7));
    // One delay in four falls in 205 to 255, where a wait takes two lines; the others are 0 to 3,
    // with 0 giving no wait.
    j.message.SCROLLDELAY = static_cast<std::uint8_t>(below(4) == 0 ? 205 + below(51) : below(4));
    j.message.ROWDELAY = static_cast<std::uint8_t>(below(4) == 0 ? 205 + below(51) : below(4));
    j.message.ANONYMOUS = static_cast<std::uint8_t>(below(4) == 0);
    j.message.OLDQUAKE = static_cast<std::uint8_t>(below(2));
    j.message.MESSAGECHAR = static_cast<std::uint8_t>(below(3) == 0 ? ' ' : '#');
    // Name lengths 0 to 32 and line limits from 5 up stay within the accepted ranges, so the one
    // refusal left to expect is kTooManyContinuations.
    j.setup.NAMELENGTH = static_cast<std::uint8_t>(below(33));
    const int maxLines = 5 + below(30);
    j.setup.MAXLINESPERSCRIPT = static_cast<std::int16_t>(maxLines);

    Disk disk;
    GenerationState state;
    const GenerationResult result =
        generateMessageScript(disk.fs, j.message, j.setup, records::LetterTable(glyphs), state);
    if (result.code == kTooManyContinuations) continue;
    ASSERT_EQ(result.code, kOk) << "round " << round;
    for (std::size_t f = 0; f < result.filesWritten.size(); ++f) {
      const std::string bytes = content(disk.fs, result.filesWritten[f]);
      const auto lines = static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n'));
      const bool last = f + 1 == result.filesWritten.size();
      // At the previous check a script held at most maxLines - 1 lines. Before the next one it can
      // gain a two-line scroll wait, a two-line row wait and a four-line group: maxLines - 1 + 8 =
      // maxLines + 7. With a limit of 10 that is 17, or 18 with the EXEC line.
      EXPECT_LE(lines, maxLines + 7 + (last ? 0 : 1)) << "round " << round << " file " << f;
      if (!last) {
        // The script at index f must start number f + 1, so the first one holds "EXEC R.001".
        // Including the CR LF in the search makes the name end there.
        EXPECT_NE(bytes.find("EXEC R." + records::formatN03(static_cast<long>(f + 1)) + "\r\n"),
                  std::string::npos);
      }
    }
  }
}

}  // namespace
}  // namespace vorka::generation
