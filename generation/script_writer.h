// The script writer: the exact script lines (SAY, wait, EXEC), the frame pieces every effect
// writes through, and the split of a long script into a chain of continuation scripts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "generation/generation_state.h"
#include "records/records.h"

namespace vorka::generation {

// Where the writer's lines go: one script file after another. Every call returns an error
// code (0 for success).
class ScriptOutput {
 public:
  virtual ~ScriptOutput() = default;
  // Creates (replacing) and opens the script `fileName`: the clipped script directory followed
  // by the script name, Windows style, never cut.
  [[nodiscard]] virtual int begin(const std::string& fileName) = 0;
  // Appends one line given as a 1024-byte script line record image (trailing spaces are not
  // part of the line).
  [[nodiscard]] virtual int append(std::string_view record) = 0;
  // Forces the current script to disk and closes it.
  [[nodiscard]] virtual int end() = 0;
};

// The most waits one wait line holds: 204 "WAIT;" less the last semicolon fill 1019 of the
// 1024 characters of a script line.
inline constexpr int kMaxWaitsPerLine = 204;

// The SAY line of one display row: SAY, a space, a quotation mark, a carriage return when
// `anonymous`, the clipped row and, unless `oldQuake`, the closing quotation mark.
std::string sayLine(std::string_view row, bool anonymous, bool oldQuake);
// The same SAY line built into `line`, reusing its storage.
void sayLineInto(std::string& line, std::string_view row, bool anonymous, bool oldQuake);
// The wait lines for n waits: one line of "WAIT;" n times less its last character (empty for
// 0); above 204 waits, lines of 204 and a last line with the rest when it is not 0.
std::vector<std::string> waitLines(int n);
// The name of continuation script `counter` of `scriptName`: the name up to and including its
// first dot (nothing when it has none) followed by the counter in three digits, cut to 12.
std::string continuationName(std::string_view scriptName, int counter);

// Writes one generation run's lines, counts them and opens continuation scripts as the setup's
// MAXLINESPERSCRIPT demands. With no output it writes nothing and only counts: a dry run that
// tells how many continuation scripts the run needs before any file is touched.
// After the first failed output call the writer writes nothing more; ok() turns false.
class ScriptWriter {
 public:
  // `output` may be nullptr (dry run). The references must outlive the writer.
  ScriptWriter(const records::MessageRecord& message, const records::SetupRecord& setup,
               GenerationState& state, ScriptOutput* output);

  // Resets the counters, names the first script after SCRIPTNAME and begins it.
  void start();
  // Writes the SAY lines of display rows 1 to 4; line counter += 4.
  void writeSayGroup();
  // One wait line (or more above 204 waits) of SCROLLDELAY or ROWDELAY waits, each counted.
  void writeScrollWait();
  void writeRowWait();
  // When the line counter has reached MAXLINESPERSCRIPT: ends the current script with the EXEC
  // line of the next one (not counted) and begins that one.
  void checkForContinuation();
  // Ends the last script of the chain (no EXEC line).
  void finish();

  bool ok() const { return code_ == 0; }
  int code() const { return code_; }
  // The file name (as given to the output) of the script being written.
  const std::string& currentFileName() const { return fileName_; }

 private:
  void begin();
  void append(std::string_view text);
  void appendRecord(const std::string& record);

  const records::MessageRecord& message_;
  const records::SetupRecord& setup_;
  GenerationState& state_;
  ScriptOutput* output_;
  std::string directory_;                     // clipped QUAKECFGDIR
  std::vector<std::string> scrollWaitLines_;  // record images, built once per run
  std::vector<std::string> rowWaitLines_;
  std::string line_;          // the record image being built
  std::size_t lineUsed_ = 0;  // bytes of line_ that may be other than spaces
  std::string say_;           // the SAY line being built, kept to reuse its storage
  std::string fileName_;
  int code_ = 0;
};

}  // namespace vorka::generation
