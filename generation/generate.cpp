#include "generation/generate.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "generation/effects.h"
#include "generation/layout.h"
#include "generation/script_writer.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "textfile/script_file.h"

namespace vorka::generation {
namespace {

constexpr int kMinLinesPerScript = 5;
constexpr int kMaxLinesPerScript = 10000;
constexpr int kMaxContinuations = 999;
// A continuation name is the script name up to its first dot plus three digits, in 12
// characters.
constexpr std::size_t kMaxContinuationPrefix = 9;

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

// An absolute name, a drive letter or a ".." component would put the script outside the
// script directory.
bool leavesDirectory(std::string_view name) {
  if (!name.empty() && isSeparator(name[0])) return true;
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) return true;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = start;
    while (end < name.size() && !isSeparator(name[end])) ++end;
    if (name.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

// The game runs the chain with "EXEC name": a blank name, or one holding a space, a quotation
// mark, a semicolon or a control character, cannot be run.
bool runnable(std::string_view name) {
  if (name.empty()) return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u == ' ' || u == '"' || u == ';' || u < 32 || u == 127;
  });
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// The first error of a chain of `continuations` continuation scripts, or 0.
int checkChain(std::string_view scriptName, int continuations) {
  if (continuations == 0) return kOk;
  if (records::find(scriptName, ".") > kMaxContinuationPrefix) return kContinuationNameTooLong;
  if (continuations > kMaxContinuations) return kTooManyContinuations;
  const std::string_view clipped = records::clip(scriptName);
  for (int i = 1; i <= continuations; ++i) {
    if (equalIgnoringCase(continuationName(scriptName, i), clipped)) return kContinuationNameClash;
  }
  return kOk;
}

// Writes the chain through the script text file, one file at a time.
class TextFileOutput : public ScriptOutput {
 public:
  explicit TextFileOutput(platform::FileSystem& fs) : file_(fs) {}
  ~TextFileOutput() override {
    if (file_.isOpen()) (void)file_.close();  // only after a failure; the error is already kept
  }

  int begin(const std::string& fileName) override {
    current_ = platform::nativePath(fileName);
    files_.push_back(current_);
    if (const int rc = file_.create(current_); rc != kOk) return rc;
    return file_.open(current_);
  }
  int append(std::string_view record) override { return file_.append(record); }
  int end() override {
    sizes_.push_back(file_.knownLength());
    const int flushed = file_.flush();
    const int closed = file_.close();
    return flushed != kOk ? flushed : closed;
  }

  const std::string& current() const { return current_; }
  const std::vector<std::string>& files() const { return files_; }
  const std::vector<std::uint64_t>& sizes() const { return sizes_; }

 private:
  textfile::ScriptFile file_;
  std::string current_;
  std::vector<std::string> files_;
  std::vector<std::uint64_t> sizes_;
};

// Forces each directory that received a script of `files` once; the first failing directory and
// its code, or 0.
int syncDirectories(platform::FileSystem& fs, const std::vector<std::string>& files, std::string* failed) {
  std::vector<std::string> done;
  for (const std::string& file : files) {
    const std::string directory = platform::parentDirectory(file);
    if (std::find(done.begin(), done.end(), directory) != done.end()) continue;
    done.push_back(directory);
    if (const int rc = fs.syncDirectory(directory.empty() ? "." : directory); rc != kOk) {
      *failed = directory;
      return rc;
    }
  }
  return kOk;
}

// Runs the message's entry effect once through `writer`, from a fresh start.
void runOnce(const records::MessageRecord& message, const records::SetupRecord& setup,
             const records::LetterTable& letters, GenerationState& state, ScriptWriter& writer) {
  writer.start();
  computeLayout(state, message, setup);
  state.remainingText = message.MESSAGETEXT.view();
  for (Row& row : state.displayRows) row.clear();
  for (Row& row : state.renderedRows) row.clear();
  EffectContext run{message, letters, effectiveMessageChar(message, setup), state, writer};
  runEntryEffect(run, message.SCROLLDIRECTION);
  writer.finish();
}

GenerationResult failure(int code, std::string file, std::vector<std::string> files = {}) {
  GenerationResult result;
  result.code = code;
  result.text = errorText(code);
  result.file = std::move(file);
  result.filesWritten = std::move(files);
  return result;
}

}  // namespace

std::uint8_t effectiveMessageChar(const records::MessageRecord& message, const records::SetupRecord& setup) {
  return message.MESSAGECHAR != 0 ? message.MESSAGECHAR : setup.MESSAGECHAR;
}

int checkSettings(const records::MessageRecord& message, const records::SetupRecord& setup) {
  if (setup.MAXLINESPERSCRIPT < kMinLinesPerScript || setup.MAXLINESPERSCRIPT > kMaxLinesPerScript) {
    return kMaxLinesOutOfRange;
  }
  const std::uint8_t m = effectiveMessageChar(message, setup);
  if (m == 0) return kNoMessageCharacter;
  if (m == '\n') return kLineFeedMessageCharacter;
  if (message.ANONYMOUS != 1 && setup.NAMELENGTH > kMaxUsableNameLength) return kNameLengthTooLarge;
  const std::string_view name = message.SCRIPTNAME.clipped();
  if (leavesDirectory(name)) return kScriptNameOutsideDirectory;
  if (!runnable(name)) return kScriptNameNotRunnable;
  return kOk;
}

GenerationResult generateMessageScript(platform::FileSystem& fs, const records::MessageRecord& message,
                                       const records::SetupRecord& setup, const records::LetterTable& letters,
                                       GenerationState& state) {
  const std::string shownName =
      std::string(setup.QUAKECFGDIR.clipped()) + std::string(message.SCRIPTNAME.clipped());
  const std::string firstFile = platform::nativePath(shownName);
  if (const int rc = checkSettings(message, setup); rc != kOk) return failure(rc, firstFile);

  // Plan: the same run with nothing written tells how many continuation scripts it needs.
  ScriptWriter planner(message, setup, state, nullptr);
  runOnce(message, setup, letters, state, planner);
  if (const int rc = checkChain(message.SCRIPTNAME.view(), state.scriptCounter); rc != kOk) {
    return failure(rc, firstFile);
  }

  TextFileOutput output(fs);
  ScriptWriter writer(message, setup, state, &output);
  runOnce(message, setup, letters, state, writer);
  if (!writer.ok()) return failure(writer.code(), output.current(), output.files());
  std::string directory;
  if (const int rc = syncDirectories(fs, output.files(), &directory); rc != kOk) {
    return failure(rc, directory, output.files());
  }

  GenerationResult result;
  result.code = kOk;
  result.text = "The Message has been saved to " + shownName;
  result.caption = "Message Script Saved.";
  result.file = firstFile;
  result.filesWritten = output.files();
  result.fileSizes = output.sizes();
  return result;
}

}  // namespace vorka::generation
