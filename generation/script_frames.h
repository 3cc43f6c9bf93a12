// The frames a chain of generated scripts shows in the game: every four SAY lines are one picture
// of the banner, followed by the waits written after them. The terminal's animated preview and
// the windows' preview play the same list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "generation/generation_state.h"
#include "records/letter_table.h"
#include "records/records.h"

namespace vorka::generation {

// Waits the game runs in one second.
inline constexpr int kWaitsPerSecond = 20;

struct Frame {
  Rows rows;      // the rows as said, without the SAY syntax; ink is the message character
  int waits = 0;  // WAIT commands after the frame, up to the next one
};

// The frames of the scripts `scripts` (each a whole file's text, in chain order). A SAY line is
// `SAY "`, a carriage return when `anonymous`, the row and, unless `oldQuake`, a closing quote;
// a wait line is "WAIT" commands separated by semicolons; EXEC lines only chain the scripts.
std::vector<Frame> framesOf(const std::vector<std::string>& scripts, bool anonymous, bool oldQuake);

struct FrameList {
  int code = 0;      // 0, or the error code of the generation that was refused or failed
  std::string text;  // the error's text
  std::vector<Frame> frames;
};

// The frames the scripts of `message` show: the generate operation is run with `setup` and
// `letters` into a file system in memory, under a script name of its own (the message's may be
// blank while it is typed), and its scripts are read back. Nothing outside memory is touched.
FrameList messageFrames(records::MessageRecord message, records::SetupRecord setup,
                        const records::LetterTable& letters);

// The banner's lines as they stand once drawn, each as four rows, with `messageChar` for ink:
// the layout and word wrap of generation without any effect. A setup whose layout generation
// refuses (a NAMELENGTH above 32 for a message that is not anonymous) gives no line.
std::vector<Rows> bannerLines(const records::MessageRecord& message, const records::SetupRecord& setup,
                              const records::LetterTable& letters, std::uint8_t messageChar);

}  // namespace vorka::generation
