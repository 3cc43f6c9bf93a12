/*
 * Splits each script at CR LF and gathers the text of its SAY lines, four to a frame. The frame
 * being built and its row count live outside the loop over the scripts, so a picture begun in one
 * script can be finished by the next. Frames are stored only when full, and waits are credited to
 * the last stored frame.
 */
#include "cli/script_frames.h"

namespace vorka::cli {
namespace {

// Needs a line that begins with `SAY "`, which framesOf checks before calling.
std::string_view sayRow(std::string_view line, bool anonymous, bool oldQuake) {
  line.remove_prefix(5);  // SAY "
  if (anonymous && !line.empty() && line.front() == '\r') line.remove_prefix(1);
  // With `oldQuake` a final quote belongs to the row and stays.
  if (!oldQuake && !line.empty() && line.back() == '"') line.remove_suffix(1);
  return line;
}

int waitsIn(std::string_view line) {
  int waits = 0;
  for (std::size_t at = line.find("WAIT"); at != std::string_view::npos; at = line.find("WAIT", at + 4))
    ++waits;
  return waits;
}

}  // namespace

std::vector<Frame> framesOf(const std::vector<std::string>& scripts, bool anonymous, bool oldQuake) {
  std::vector<Frame> frames;
  Frame building;
  std::size_t rows = 0;
  for (const std::string& script : scripts) {
    std::string_view rest(script);
    while (!rest.empty()) {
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
        // Waits met before the first full frame have nothing to attach to and are dropped.
        frames.back().waits += waitsIn(line);
      }
    }
  }
  return frames;
}

}  // namespace vorka::cli
