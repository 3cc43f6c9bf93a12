/*
 * Formats script lines and writes them through a ScriptOutput as 1024-byte, space-padded records.
 * A run calls start, then the SAY and wait methods with checkForContinuation between them, and
 * finish last. The line and script counters and the current name live in the shared
 * GenerationState, and the SAY group takes its rows from there. Counters advance even with no
 * output, so a dry run splits the chain at the same places as the real one.
 */
#include "generation/script_writer.h"

#include <algorithm>

#include "records/fixed_string.h"

namespace vorka::generation {
namespace {

constexpr std::size_t kRecordSize = records::ScriptLineRecord::kSize;

// `text` as a script line record image: cut to, or padded with spaces to, 1024 bytes.
std::string recordImage(std::string_view text) {
  std::string image(text.substr(0, std::min(text.size(), kRecordSize)));
  image.resize(kRecordSize, ' ');
  return image;
}

std::vector<std::string> waitRecords(int n) {
  std::vector<std::string> records;
  for (const std::string& line : waitLines(n)) records.push_back(recordImage(line));
  return records;
}

}  // namespace

void sayLineInto(std::string& line, std::string_view row, bool anonymous, bool oldQuake) {
  line.assign("SAY \"");
  if (anonymous) line += '\r';
  // A line feed in a row (a glyph cell of a foreign font may hold any byte) would end the script
  // line inside the SAY text: the rest would run as a command of its own and miss the line
  // count. It is drawn as a blank.
  const std::size_t text = line.size();
  line += records::clip(row);
  // The replacement can leave blanks at the end of the row; the loop below strips them before the
  // closing quote goes on, so the row stays clipped.
  std::replace(line.begin() + static_cast<std::ptrdiff_t>(text), line.end(), '\n', ' ');
  while (line.size() > text && line.back() == ' ') line.pop_back();
  if (!oldQuake) line += '"';
}

std::string sayLine(std::string_view row, bool anonymous, bool oldQuake) {
  std::string line;
  sayLineInto(line, row, anonymous, oldQuake);
  return line;
}

std::vector<std::string> waitLines(int n) {
  auto line = [](int waits) {
    std::string text;
    for (int i = 0; i < waits; ++i) text += "WAIT;";
    if (!text.empty()) text.pop_back();
    return text;
  };
  // Zero or a negative count still gives one line, an empty one, which the writer counts like any
  // other.
  if (n <= kMaxWaitsPerLine) return {line(n < 0 ? 0 : n)};
  std::vector<std::string> lines(static_cast<std::size_t>(n / kMaxWaitsPerLine), line(kMaxWaitsPerLine));
  // 450 waits give 204, 204 and 42; 408 give two full lines and no empty third.
  if (n % kMaxWaitsPerLine != 0) lines.push_back(line(n % kMaxWaitsPerLine));
  return lines;
}

std::string continuationName(std::string_view scriptName, int counter) {
  // The position counts from 1, so it is also the length up to and including the dot: BANNER.CFG
  // has it at 7 and yields BANNER.001.
  const std::size_t dot = records::find(scriptName, ".");
  std::string name(records::substring(scriptName, 1, static_cast<long>(dot)));
  name += records::formatN03(counter);
  // A stem of 9 characters just fits with three digits. With 10 the last digit is cut, and
  // counters 1 to 9 would share one name.
  return name.substr(0, std::min<std::size_t>(name.size(), 12));
}

// The directory and both sets of wait records are taken here, so later changes to QUAKECFGDIR,
// SCROLLDELAY or ROWDELAY do not reach this writer. SCRIPTNAME and MAXLINESPERSCRIPT are read
// through the references when needed.
ScriptWriter::ScriptWriter(const records::MessageRecord& message, const records::SetupRecord& setup,
                           GenerationState& state, ScriptOutput* output)
    : message_(message),
      setup_(setup),
      state_(state),
      output_(output),
      directory_(setup.QUAKECFGDIR.clipped()),
      scrollWaitLines_(waitRecords(message.SCROLLDELAY)),
      rowWaitLines_(waitRecords(message.ROWDELAY)) {
  line_.assign(kRecordSize, ' ');
}

void ScriptWriter::start() {
  state_.currentScriptName = message_.SCRIPTNAME.view();
  state_.scriptCounter = 0;
  state_.lineCounter = 0;
  code_ = 0;
  begin();
}

void ScriptWriter::begin() {
  fileName_ = directory_;
  fileName_ += state_.currentScriptName.clipped();
  if (output_ != nullptr && ok()) code_ = output_->begin(fileName_);
}

void ScriptWriter::append(std::string_view text) {
  if (output_ == nullptr || !ok()) return;
  // Only the bytes the previous line used need blanking: the rest of the image is spaces.
  const std::size_t n = std::min(text.size(), kRecordSize);
  std::copy_n(text.begin(), n, line_.begin());
  // A 12-byte line after a 40-byte one blanks bytes 12 to 39.
  if (lineUsed_ > n) std::fill_n(line_.begin() + static_cast<std::ptrdiff_t>(n), lineUsed_ - n, ' ');
  lineUsed_ = n;
  code_ = output_->append(line_);
}

void ScriptWriter::appendRecord(const std::string& record) {
  if (output_ == nullptr || !ok()) return;
  code_ = output_->append(record);
}

void ScriptWriter::writeSayGroup() {
  if (output_ != nullptr) {
    const bool anonymous = message_.ANONYMOUS == 1;
    const bool oldQuake = message_.OLDQUAKE == 1;
    for (const Row& row : state_.displayRows) {
      sayLineInto(say_, row, anonymous, oldQuake);
      append(say_);
    }
  }
  // Counted outside the output test, so the dry run sees the same four lines.
  state_.lineCounter = static_cast<std::int16_t>(state_.lineCounter + 4);
}

void ScriptWriter::writeScrollWait() {
  for (const std::string& record : scrollWaitLines_) appendRecord(record);
  state_.lineCounter = static_cast<std::int16_t>(state_.lineCounter + scrollWaitLines_.size());
}

void ScriptWriter::writeRowWait() {
  for (const std::string& record : rowWaitLines_) appendRecord(record);
  state_.lineCounter = static_cast<std::int16_t>(state_.lineCounter + rowWaitLines_.size());
}

void ScriptWriter::checkForContinuation() {
  // The limit is tested only when the caller asks, never inside a SAY group or a delay, so a
  // script may run past it.
  if (state_.lineCounter < setup_.MAXLINESPERSCRIPT) return;
  state_.lineCounter = 0;
  state_.scriptCounter = static_cast<std::int16_t>(state_.scriptCounter + 1);
  state_.currentScriptName = continuationName(message_.SCRIPTNAME.view(), state_.scriptCounter);
  if (output_ == nullptr) return;
  // The state already holds the next script's name here, while the output still has the old script
  // open. The EXEC line must therefore go out before end and begin.
  append("EXEC " + std::string(state_.currentScriptName.clipped()));
  if (ok()) code_ = output_->end();
  begin();
}

void ScriptWriter::finish() {
  if (output_ != nullptr && ok()) code_ = output_->end();
}

}  // namespace vorka::generation
