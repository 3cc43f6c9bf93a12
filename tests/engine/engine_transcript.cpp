#include "tests/engine/engine_transcript.h"

#include <fstream>
#include <iterator>

namespace vorka::engine {
namespace {

constexpr std::string_view kHostPrefix = "<UNNAMED> ";
constexpr int kMostFilesRun = 10000;
// An unknown command prints nothing in the engine's first four frames (its start-up).
constexpr int kQuietFrames = 4;

// printedByte for 0..31 and for 128..159; "?" marks the bytes that never reach a SAY text.
constexpr std::string_view kLowGraphics = "?####.###\t?# ?..[]0123456789.<=>";
constexpr std::string_view kHighGraphics = "<=>##.#### # >..[]0123456789.<=>";
static_assert(kLowGraphics.size() == 32 && kHighGraphics.size() == 32);

struct Command {
  std::string text;
  int line;  // the file's line (counted by line feeds) the command stands on, from 1
};

// What separates the words of a command; every other byte, control characters included, is part
// of a word.
bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// The commands of a script file, cut where the engine cuts them.
std::vector<Command> commandsOf(std::string_view bytes) {
  std::vector<Command> commands;
  std::string current;
  bool quoted = false;
  int line = 1;
  auto end = [&] {
    commands.push_back({current, line});
    current.clear();
    quoted = false;
  };
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\n' || c == '\r') {
      end();
      if (c == '\n') ++line;
      continue;
    }
    if (quoted && c == '\\' && i + 1 < bytes.size() && bytes[i + 1] != '\n' && bytes[i + 1] != '\r') {
      current += c;
      current += bytes[++i];
      continue;
    }
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ';' && !quoted) {
      end();
      continue;
    }
    current += c;
  }
  if (!current.empty()) end();
  return commands;
}

// `command` with "$$" made "$"; every other "$" stays and adds a warning to `warnings`. (The rows
// never put a name after a "$", so no console variable is ever expanded.)
std::string expandDollars(std::string_view command, std::vector<std::string>* warnings) {
  std::string out;
  for (std::size_t i = 0; i < command.size(); ++i) {
    if (command[i] != '$') {
      out += command[i];
    } else if (i + 1 < command.size() && command[i + 1] == '$') {
      out += '$';
      ++i;
    } else {
      out += '$';
      warnings->push_back("Warning: Could not expand $");
    }
  }
  return out;
}

// How the engine prints `text` on its standard output: every byte through the character table,
// then "^^" as "^" (so a byte 222, printed "^", pairs with a "^" beside it).
std::string printed(std::string_view text) {
  std::string mapped;
  for (const char c : text) mapped += printedByte(static_cast<unsigned char>(c));
  std::string out;
  for (std::size_t i = 0; i < mapped.size(); ++i) {
    if (mapped[i] == '^' && i + 1 < mapped.size() && mapped[i + 1] == '^') ++i;
    out += mapped[i];
  }
  return out;
}

// What a SAY with the argument text `argument` prints after the host name.
std::string sayText(std::string_view argument) {
  if (!argument.empty() && argument.front() == '"') {
    argument.remove_prefix(1);
    if (!argument.empty() && argument.back() == '"') argument.remove_suffix(1);
  }
  return printed(argument);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

class Engine {
 public:
  explicit Engine(std::string scriptDir) : scriptDir_(std::move(scriptDir)) {}

  void exec(const std::string& name, const std::string& where) {
    std::ifstream in(scriptDir_ + name, std::ios::binary);
    if (!in || static_cast<int>(run_.filesRun.size()) >= kMostFilesRun) {
      print("couldn't exec " + name, where);
      return;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    print("execing " + name, where);
    run_.filesRun.push_back(name);
    for (const Command& command : commandsOf(bytes)) {
      execute(command.text, name + " line " + std::to_string(command.line));
    }
  }

  ExpectedRun take() { return std::move(run_); }

 private:
  void print(std::string text, const std::string& where) { run_.lines.push_back({std::move(text), where}); }

  void execute(std::string_view raw, const std::string& where) {
    std::vector<std::string> warnings;
    const std::string command = expandDollars(raw, &warnings);
    for (std::string& w : warnings) print(std::move(w), where);

    std::size_t at = 0;
    while (at < command.size() && isBlank(command[at])) ++at;
    if (at == command.size()) return;  // an empty command
    std::string name;
    if (command[at] == '"') {
      const std::size_t close = command.find('"', at + 1);
      const std::size_t end = close == std::string::npos ? command.size() : close;
      name = command.substr(at + 1, end - at - 1);
      at = close == std::string::npos ? end : close + 1;
    } else {
      const std::size_t start = at;
      while (at < command.size() && !isBlank(command[at])) ++at;
      name = command.substr(start, at - start);
    }
    while (at < command.size() && isBlank(command[at])) ++at;
    const std::string_view argument = std::string_view(command).substr(at);

    if (equalsIgnoringCase(name, "say")) {
      ++run_.sayCommands;
      print(std::string(kHostPrefix) + sayText(argument), where);
    } else if (equalsIgnoringCase(name, "exec")) {
      std::size_t end = 0;
      while (end < argument.size() && !isBlank(argument[end])) ++end;
      exec(std::string(argument.substr(0, end)), where);
    } else if (equalsIgnoringCase(name, "wait")) {
      ++waits_;
    } else if (waits_ >= kQuietFrames) {
      print("Unknown command \"" + printed(name) + "\"", where);
    }
  }

  std::string scriptDir_;
  ExpectedRun run_;
  int waits_ = 0;  // WAIT commands executed so far: the frames the run has begun
};

}  // namespace

char printedByte(unsigned char b) {
  if (b < 32) return kLowGraphics[b];
  if (b < 128) return static_cast<char>(b);
  if (b < 160) return kHighGraphics[b - 128];
  if (b < 255) return static_cast<char>(b - 128);
  return '<';
}

ExpectedRun expectedEngineRun(const std::string& scriptDir, const std::string& firstScript) {
  Engine engine(scriptDir);
  engine.exec(firstScript, "the command line");
  return engine.take();
}

}  // namespace vorka::engine
