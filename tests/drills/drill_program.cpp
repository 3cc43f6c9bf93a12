// TEST-ONLY: the drill program. It runs the data layer's own operations on the files of a
// directory, exactly as the program does, over the operating system's files, and can be stopped
// dead (SIGKILL) right before or right after any write, force to disk or truncation of a save, or
// fail its writes as a full disk does. The drill tests start it as a child process and check what
// it left behind.
//
//   vorka_drill DIR init                   writes variant 0 of the messages, setup and font
//   vorka_drill DIR save WHAT FAULT [K]    the start-up read of WHAT, then the save of variant 1
//       WHAT:  messages | setup | font
//       FAULT: none | count | kill-before | kill-after | full
//   vorka_drill DIR session                commands from standard input, one answer line each
//
// save prints "load <code>\t<count>\t<notice>" (the messages, setup records or letters read), then "save
// <code>\t<file>\t<notice>", and with FAULT count "calls <n>\twrites <w>" (the counted calls and writes of
// the save alone). session answers
// "<code>\t<file>\t<count>\t<notice>" for each command: load, save V, setup-read, setup-write V,
// font-read, hold NAME, release. Exit 0 when the operation ran, 2 on a usage error.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/font_file.h"
#include "data/message_file.h"
#include "data/setup_file.h"
#include "platform/errors.h"
#include "platform/fault_injecting_file_system.h"
#include "platform/file_system.h"
#include "platform/forwarding_file_system.h"
#include "tests/drills/drill_data.h"
#include "tests/drills/drill_files.h"
#include "tps/tps_file.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <signal.h>
#endif

namespace vorka::drills {
namespace {

enum class Kill : std::uint8_t { kNone, kBefore, kAfter };

// Ends the process at once, as a crash of the program would: nothing more is written, no
// destructor runs. Windows has no SIGKILL; TerminateProcess is its stand-in.
[[noreturn]] void stopDead() {
#ifdef _WIN32
  ::TerminateProcess(::GetCurrentProcess(), kStoppedDeadStatus);
#else
  ::raise(SIGKILL);
#endif
  std::abort();  // not reached
}

// Counts every call that changes or forces data (a write, a force to disk, a truncation, an open
// that may create or empty a file, a remove, a rename, a directory force) and, when armed, kills
// the process with SIGKILL right before or right after the k-th of them.
class KillingFileSystem final : public platform::ForwardingFileSystem {
 public:
  explicit KillingFileSystem(platform::FileSystem& target) : ForwardingFileSystem(target) {}

  void arm(Kill kill, std::uint64_t at) {
    kill_ = kill;
    at_ = at;
    calls_ = 0;
    writes_ = 0;
  }
  std::uint64_t calls() const { return calls_; }
  std::uint64_t writes() const { return writes_; }

  // Runs `call` as the next counted call, stopping dead around it when it is the chosen one.
  template <typename Call>
  int counted(Call call) {
    const bool chosen = ++calls_ == at_;
    if (chosen && kill_ == Kill::kBefore) stopDead();
    const int code = call();
    if (chosen && kill_ == Kill::kAfter) stopDead();
    return code;
  }

  int open(const std::string& path, const platform::OpenMode& mode,
           std::unique_ptr<platform::File>* file) override {
    std::unique_ptr<platform::File> inner;
    const auto doOpen = [&] { return target().open(path, mode, &inner); };
    const int code = mode.disposition == platform::Disposition::kOpenExisting ? doOpen() : counted(doOpen);
    if (code == kOk) *file = std::make_unique<KillingFile>(*this, std::move(inner));
    return code;
  }
  int remove(const std::string& path) override {
    return counted([&] { return target().remove(path); });
  }
  int rename(const std::string& from, const std::string& to) override {
    return counted([&] { return target().rename(from, to); });
  }
  int syncDirectory(const std::string& directory) override {
    return counted([&] { return target().syncDirectory(directory); });
  }

 private:
  class KillingFile final : public platform::ForwardingFile {
   public:
    KillingFile(KillingFileSystem& fs, std::unique_ptr<platform::File> inner)
        : ForwardingFile(std::move(inner)), fs_(fs) {}
    int write(std::uint64_t offset, const void* data, std::size_t size, std::size_t* done) override {
      ++fs_.writes_;
      return fs_.counted([&] { return ForwardingFile::write(offset, data, size, done); });
    }
    int sync() override {
      return fs_.counted([&] { return ForwardingFile::sync(); });
    }
    int truncate(std::uint64_t length) override {
      return fs_.counted([&] { return ForwardingFile::truncate(length); });
    }

   private:
    KillingFileSystem& fs_;
  };

  Kill kill_ = Kill::kNone;
  std::uint64_t at_ = 0;
  std::uint64_t calls_ = 0;
  std::uint64_t writes_ = 0;
};

// Tabs and line ends would break the answer lines.
std::string oneLine(std::string text) {
  for (char& c : text) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

// The font editor's way to a new font: every entry drawn through ENSURELETTER and replace.
void drawLetters(data::EditorLetterTable* table, const std::vector<records::LetterRecord>& letters) {
  table->empty();
  for (const records::LetterRecord& letter : letters) {
    table->ensureLetter(letter.LETTER.view()[0]);
    table->buffer() = letter;
    table->replace();
  }
}

// The start-up read of `what` as the program does it, then `armed` (which sets the fault up) and
// the save of variant 1.
int runSave(platform::FileSystem& fs, const std::string& what, const std::function<void()>& armed) {
  data::Outcome loaded;
  data::Outcome saved;
  std::size_t count = 0;
  if (what == "messages") {
    data::MessageFile file(fs);
    std::vector<records::MessageRecord> list;
    loaded = file.load(&list);
    count = list.size();
    armed();
    saved = file.save(drillMessages(1));
  } else if (what == "setup") {
    data::SetupFile file(fs);
    records::SetupRecord cfg;
    bool found = false;
    loaded = file.readForWindow(&cfg, &found);
    count = found ? 1 : 0;
    armed();
    saved = file.write(drillSetup(1));
  } else if (what == "font") {
    data::FontFileName name;
    name = kFontName;
    data::EditorLetterTable table;
    data::FontLoad how = data::FontLoad::kLoaded;
    loaded = data::readFontFile(fs, &name, &table, &how);
    count = table.size();
    // After a failed load the editor asks for a name; the user picks the same one.
    if (how != data::FontLoad::kLoaded) name = kFontName;
    drawLetters(&table, drillLetters(1));
    armed();
    saved = data::writeFontFile(fs, name, table);
  } else {
    return 2;
  }
  std::cout << "load " << loaded.code << "\t" << count << "\t" << oneLine(loaded.notice) << "\n";
  std::cout << "save " << saved.code << "\t" << saved.file << "\t" << oneLine(saved.notice) << "\n";
  return 0;
}

int init(platform::FileSystem& fs) {
  data::MessageFile messages(fs);
  std::vector<records::MessageRecord> list;
  data::SetupFile setup(fs);
  records::SetupRecord cfg;
  bool found = false;
  data::FontFileName name;
  name = kFontName;
  data::EditorLetterTable table;
  drawLetters(&table, drillLetters(0));
  const data::Outcome outcomes[] = {messages.load(&list), messages.save(drillMessages(0)),
                                    setup.readForWindow(&cfg, &found), setup.write(drillSetup(0)),
                                    data::writeFontFile(fs, name, table)};
  for (const data::Outcome& outcome : outcomes) {
    if (!outcome.ok()) {
      std::cerr << "init: " << outcome.code << " " << outcome.notice << "\n";
      return 1;
    }
  }
  return 0;
}

void answer(const data::Outcome& outcome, std::size_t count) {
  std::cout << outcome.code << "\t" << outcome.file << "\t" << count << "\t" << oneLine(outcome.notice)
            << std::endl;
}

// Two copies of the program at once: each session is one copy, driven line by line.
int session(platform::FileSystem& fs) {
  data::MessageFile messages(fs);
  data::SetupFile setup(fs);
  std::unique_ptr<tps::TpsFile> held;
  std::string line;
  while (std::getline(std::cin, line)) {
    const std::size_t space = line.find(' ');
    const std::string command = line.substr(0, space);
    const std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
    const int variant =
        argument.empty() || !std::isdigit(static_cast<unsigned char>(argument[0])) ? 0 : std::stoi(argument);
    if (command == "load") {
      std::vector<records::MessageRecord> list;
      const data::Outcome outcome = messages.load(&list);
      answer(outcome, list.size());
    } else if (command == "save") {
      answer(messages.save(drillMessages(variant)), 0);
    } else if (command == "setup-read") {
      records::SetupRecord cfg;
      bool found = false;
      const data::Outcome outcome = setup.readForWindow(&cfg, &found);
      answer(outcome, found ? 1 : 0);
    } else if (command == "setup-write") {
      answer(setup.write(drillSetup(variant)), 0);
    } else if (command == "font-read") {
      data::FontFileName name;
      name = kFontName;
      data::EditorLetterTable table;
      data::FontLoad how = data::FontLoad::kLoaded;
      const data::Outcome outcome = data::readFontFile(fs, &name, &table, &how);
      answer(outcome, table.size());
    } else if (command == "hold") {
      // Holds the file as any of the program's operations does while it runs: opened for reading
      // and writing, denying write to others.
      held = std::make_unique<tps::TpsFile>(fs, argument);
      const int code = held->open(tps::kSystemAccessMode);
      answer({code, held->resolvedName().path, ""}, 0);
    } else if (command == "release") {
      const int code = held ? held->close() : kFileNotOpen;
      held.reset();
      answer({code, "", ""}, 0);
    } else {
      std::cout << "?\t\t0\tunknown command " << oneLine(line) << std::endl;
    }
  }
  return 0;
}

int run(int argc, char** argv) {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);  // the same answer lines as on POSIX
#endif
  std::error_code error;
  if (argc < 3) return 2;
  std::filesystem::current_path(argv[1], error);
  if (error) return 2;
  platform::FileSystem& system = platform::systemFileSystem();
  const std::string command = argv[2];
  if (command == "init") return init(system);
  if (command == "session") return session(system);
  if (command != "save" || argc < 5) return 2;
  const std::string what = argv[3];
  const std::string fault = argv[4];
  const std::uint64_t k = argc > 5 ? std::stoull(argv[5]) : 0;

  if (fault == "full") {
    // The disk is full from the k-th write of the save on.
    platform::FaultInjectingFileSystem full(system);
    return runSave(full, what, [&] {
      full.reset();
      full.fail(platform::Call::kWrite, k, kDiskFull, true);
    });
  }
  KillingFileSystem killing(system);
  const Kill kill = fault == "kill-before"  ? Kill::kBefore
                    : fault == "kill-after" ? Kill::kAfter
                                            : Kill::kNone;
  if (kill == Kill::kNone && fault != "none" && fault != "count") return 2;
  const int result = runSave(killing, what, [&] { killing.arm(kill, k); });
  if (fault == "count") std::cout << "calls " << killing.calls() << "\twrites " << killing.writes() << "\n";
  return result;
}

}  // namespace
}  // namespace vorka::drills

int main(int argc, char** argv) {
  return vorka::drills::run(argc, argv);
}
