// Two copies of the program at once on one directory, each a real process running the data
// layer: neither corrupts a file, neither silently loses what the other saved, and a file that
// one holds open gives the other code 5.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "tests/drills/drill_files.h"
#include "tests/support/temp_dir.h"

namespace vorka::drills {
namespace {

using testing::TempDir;

// One answer of a drill session: "<code>\t<file>\t<count>\t<notice>".
struct Answer {
  int code = -1;
  std::string file;
  std::size_t count = 0;
  std::string notice;
};

Answer parseAnswer(const std::string& line) {
  Answer answer;
  std::istringstream in(line);
  std::string code;
  std::string count;
  if (std::getline(in, code, '\t') && std::getline(in, answer.file, '\t') && std::getline(in, count, '\t')) {
    std::getline(in, answer.notice);
    answer.code = std::stoi(code);
    answer.count = std::stoul(count);
  }
  return answer;
}

// One copy of the program.
class Copy {
 public:
  explicit Copy(const std::string& dir) : process_(drillCommand(dir, {"session"})) {}
  void send(const std::string& command) { ASSERT_TRUE(process_.send(command)) << command; }
  Answer receive() {
    std::string line;
    EXPECT_TRUE(process_.receive(&line, kChildTimeout)) << "the copy did not answer";
    return parseAnswer(line);
  }
  Answer ask(const std::string& command) {
    send(command);
    return receive();
  }
  ~Copy() { EXPECT_FALSE(process_.finish(kChildTimeout).timedOut); }

 private:
  ChildProcess process_;
};

void expectSound(const std::string& dir) {
  for (const std::string& name : fileNames(dir)) {
    EXPECT_EQ(checkerFindings(dir + "/" + name, true), std::vector<std::string>{}) << name;
  }
}

TEST(TwoCopies, TheSecondSaveGoesBesideTheFileTheFirstChangedAndIsReported) {
  TempDir dir;
  writeFiles(dir.path(), startFiles());
  {
    Copy a(dir.path());
    Copy b(dir.path());
    EXPECT_EQ(a.ask("load").count, 4u);
    EXPECT_EQ(b.ask("load").count, 4u);
    EXPECT_EQ(a.ask("setup-read").count, 1u);
    EXPECT_EQ(b.ask("setup-read").count, 1u);

    const Answer first = a.ask("save 2");
    EXPECT_EQ(first.code, kOk) << first.notice;
    EXPECT_EQ(first.file, dir.file("VORKA.TPS"));
    EXPECT_EQ(first.notice, "");
    const Answer second = b.ask("save 3");
    EXPECT_EQ(second.code, kOk) << second.notice;
    EXPECT_EQ(second.file, dir.file("VORKA-1.TPS"));
    EXPECT_NE(second.notice.find(dir.file("VORKA-1.TPS")), std::string::npos) << "the name is reported";

    EXPECT_EQ(a.ask("setup-write 2").file, dir.file("SETUP.TPS"));
    const Answer setup = b.ask("setup-write 3");
    EXPECT_EQ(setup.code, kOk) << setup.notice;
    EXPECT_EQ(setup.file, dir.file("SETUP-1.TPS"));
    EXPECT_NE(setup.notice.find(dir.file("SETUP-1.TPS")), std::string::npos) << "the name is reported";
  }
  std::string why;
  EXPECT_EQ(storedVariant(dir.path(), Kind::kMessages, &why), 2) << why;
  EXPECT_EQ(storedVariant(dir.path(), Kind::kMessages, &why, "VORKA-1.TPS"), 3) << why;
  EXPECT_EQ(storedVariant(dir.path(), Kind::kSetup, &why), 2) << why;
  EXPECT_EQ(storedVariant(dir.path(), Kind::kSetup, &why, "SETUP-1.TPS"), 3) << why;
  expectSound(dir.path());
}

TEST(TwoCopies, AFileHeldByOneCopyGivesTheOtherCode5AndIsKept) {
  TempDir dir;
  writeFiles(dir.path(), startFiles());
  {
    Copy a(dir.path());
    Copy b(dir.path());
    for (const char* name : {"VORKA", "SETUP", "DRILL.FNT"}) {
      SCOPED_TRACE(name);
      ASSERT_EQ(a.ask(std::string("hold ") + name).code, kOk);
      const std::string kind = name[0] == 'V' ? "load" : name[0] == 'S' ? "setup-read" : "font-read";
      const Answer held = b.ask(kind);
      EXPECT_EQ(held.code, kAccessDenied);
      EXPECT_NE(held.notice, "") << "the user is told";
      if (kind == "load") {
        // The list could not be loaded, so the save keeps the held file and goes beside it.
        const Answer saved = b.ask("save 3");
        EXPECT_EQ(saved.code, kOk) << saved.notice;
        EXPECT_EQ(saved.file, dir.file("VORKA-1.TPS"));
      }
      EXPECT_EQ(a.ask("release").code, kOk);
    }
  }
  std::string why;
  for (Kind kind : kKinds) EXPECT_EQ(storedVariant(dir.path(), kind, &why), 0) << why;
  EXPECT_EQ(storedVariant(dir.path(), Kind::kMessages, &why, "VORKA-1.TPS"), 3) << why;
  expectSound(dir.path());
}

// Both copies save at the same moment, again and again: every save reported done names a file of
// its own that holds its list afterwards, and every other is reported failed.
TEST(TwoCopies, SavesAtTheSameMomentLoseNothingSilently) {
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TempDir dir;
    writeFiles(dir.path(), startFiles());
    std::vector<Answer> saves;
    {
      Copy a(dir.path());
      Copy b(dir.path());
      ASSERT_EQ(a.ask("load").code, kOk);
      ASSERT_EQ(b.ask("load").code, kOk);
      a.send("save 2");
      b.send("save 3");
      saves = {a.receive(), b.receive()};
    }
    std::set<std::string> files;
    for (int copy = 0; copy < 2; ++copy) {
      const Answer& save = saves[static_cast<std::size_t>(copy)];
      if (save.code != kOk) {
        EXPECT_NE(save.notice, "") << "a failed save is reported";
        continue;
      }
      EXPECT_TRUE(files.insert(save.file).second) << "both copies saved to " << save.file;
      std::string why;
      const std::string name = std::filesystem::path(save.file).filename().string();
      EXPECT_EQ(storedVariant(dir.path(), Kind::kMessages, &why, name), 2 + copy)
          << "copy " << copy << " saved to " << name << ": " << why;
    }
    expectSound(dir.path());
  }
}

}  // namespace
}  // namespace vorka::drills
