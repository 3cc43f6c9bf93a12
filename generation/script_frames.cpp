/*
 * Turns generated scripts back into pictures for a preview. messageFrames runs the real generate
 * operation into a memory file system, reads the scripts back in chain order and hands their texts
 * to framesOf, so the preview shows what generation wrote, effects and waits included. bannerLines
 * takes a shorter path: it uses only layout, word wrap and rendering, and writes no script.
 */
#include "generation/script_frames.h"

#include <string_view>

#include "generation/generate.h"
#include "generation/layout.h"
#include "generation/render.h"
#include "platform/errors.h"
#include "platform/memory_file_system.h"
#include "platform/whole_file.h"

namespace vorka::generation {
namespace {

// Undoes sayLineInto. The caller must have checked the five-byte SAY prefix. With oldQuake no
// closing quote was written, so a quote at the end belongs to the row and stays.
std::string_view sayRow(std::string_view line, bool anonymous, bool oldQuake) {
  line.remove_prefix(5);  // SAY "
  if (anonymous && !line.empty() && line.front() == '\r') line.remove_prefix(1);
  if (!oldQuake && !line.empty() && line.back() == '"') line.remove_suffix(1);
  return line;
}

// Steps four bytes past each match, so "WAIT;WAIT;WAIT" is found at 0, 5 and 10 and counts 3.
int waitsIn(std::string_view line) {
  int waits = 0;
  for (std::size_t at = line.find("WAIT"); at != std::string_view::npos; at = line.find("WAIT", at + 4))
    ++waits;
  return waits;
}

FrameList failed(int code) {
  FrameList list;
  list.code = code;
  list.text = std::string(errorText(code));
  return list;
}

}  // namespace

std::vector<Frame> framesOf(const std::vector<std::string>& scripts, bool anonymous, bool oldQuake) {
  std::vector<Frame> frames;
  Frame building;
  std::size_t rows = 0;
  for (const std::string& script : scripts) {
    std::string_view rest(script);
    while (!rest.empty()) {
      // Only the pair ends a line; the lone carriage return in an anonymous SAY line does not
      // split it.
      const std::size_t end = rest.find("\r\n");
      const std::string_view line = rest.substr(0, end);
      rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 2);
      if (line.starts_with("SAY \"")) {
        building.rows[rows++] = std::string(sayRow(line, anonymous, oldQuake));
        if (rows == building.rows.size()) {
          frames.push_back(building);
          building = Frame{};
          rows = 0;
        }
      } else if (line.starts_with("WAIT") && !frames.empty()) {
        // Adds rather than sets, because a long delay spans several lines: 450 waits arrive as
        // 204, 204 and 42. Waits before the first complete frame are dropped.
        frames.back().waits += waitsIn(line);
      }
    }
  }
  return frames;
}

FrameList messageFrames(records::MessageRecord message, records::SetupRecord setup,
                        const records::LetterTable& letters) {
  platform::MemoryFileSystem memory;
  if (const int rc = memory.createDirectory("/PREVIEW"); rc != kOk) return failed(rc);
  setup.QUAKECFGDIR = "\\PREVIEW\\";
  // Its stem "PREVIEW." has 8 characters, so names such as PREVIEW.001 fit the 12-character limit.
  // Both records are copies, so the caller's stay unchanged.
  message.SCRIPTNAME = "PREVIEW.CFG";
  GenerationState state;
  const GenerationResult result = generateMessageScript(memory, message, setup, letters, state);
  if (result.code != kOk) {
    FrameList list;
    list.code = result.code;
    list.text = result.text;
    return list;
  }
  std::vector<std::string> scripts;
  for (const std::string& path : result.filesWritten) {
    std::string text;
    if (const int rc =
            platform::readWholeFile(memory, path, platform::MemoryFileSystem::kMaxFileLength, &text);
        rc != kOk)
      return failed(rc);
    scripts.push_back(std::move(text));
  }
  FrameList list;
  list.frames = framesOf(scripts, message.ANONYMOUS == 1, message.OLDQUAKE == 1);
  return list;
}

std::vector<Rows> bannerLines(const records::MessageRecord& message, const records::SetupRecord& setup,
                              const records::LetterTable& letters, std::uint8_t messageChar) {
  std::vector<Rows> lines;
  // At 32 the layout still gives one character per line; 33 would give 0, and larger values wrap.
  if (message.ANONYMOUS != 1 && setup.NAMELENGTH > kMaxUsableNameLength) return lines;
  GenerationState state;
  computeLayout(state, message, setup);
  state.remainingText = message.MESSAGETEXT.view();
  while (takeNextLine(state)) {
    renderLine(state, letters, messageChar);
    // Stores a copy, since the next renderLine clears the display rows.
    lines.push_back(state.displayRows);
  }
  return lines;
}

}  // namespace vorka::generation
