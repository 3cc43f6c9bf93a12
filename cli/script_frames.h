// The frames a chain of generated scripts shows in the game: every four SAY lines are one picture
// of the banner, followed by the waits written after them.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace vorka::cli {

struct Frame {
  std::array<std::string, 4> rows;  // the rows as said, without the SAY syntax
  int waits = 0;                    // WAIT commands after the frame, up to the next one
};

// The frames of the scripts `scripts` (each a whole file's text, in chain order). A SAY line is
// `SAY "`, a carriage return when `anonymous`, the row and, unless `oldQuake`, a closing quote;
// a wait line is "WAIT" commands separated by semicolons; EXEC lines only chain the scripts.
std::vector<Frame> framesOf(const std::vector<std::string>& scripts, bool anonymous, bool oldQuake);

}  // namespace vorka::cli
