// The working state of script generation: the text still to lay out, the line being drawn, the
// layout, the display and rendered rows and the script writer's counters. One instance lives as
// long as its owner (the message table window); every run resets what it uses.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "records/fixed_text.h"

namespace vorka::generation {

// A banner row: a text of up to 2048 columns whose trailing spaces carry no meaning (a column
// beyond the end of the string is a space). Nothing rendered is wider than 1530 columns.
using Row = std::string;
using Rows = std::array<Row, 4>;  // [0] is the top row

struct GenerationState {
  records::FixedText<255> remainingText;  // the part of MESSAGETEXT not yet laid out
  records::FixedText<25> lineText;        // the line being rendered
  std::uint8_t charactersPerLine = 0;     // most characters a line takes from the message
  std::uint8_t lineWidth = 0;             // chat columns a line may occupy (W)
  Rows displayRows;                       // the picture the next SAY group shows
  Rows renderedRows;                      // a finished rendering the effects build frames from
  std::int16_t columnPosition = 0;        // columns laid so far while rendering

  // Script writer counters.
  records::FixedText<12> currentScriptName;
  std::int16_t lineCounter = 0;    // counted lines in the current script (not its EXEC line)
  std::int16_t scriptCounter = 0;  // continuation scripts opened in this run
};

}  // namespace vorka::generation
