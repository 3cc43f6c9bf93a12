// The entry effects (how each line comes onto the screen) and the exit scrolls (how a completed
// line leaves it). Every effect works on the display and rendered rows of the generation state
// and writes only through the script writer; every one ends for every input.
#pragma once

#include <cstdint>

#include "generation/generation_state.h"
#include "generation/script_writer.h"
#include "records/letter_table.h"
#include "records/records.h"

namespace vorka::generation {

// What one run of an effect works with. The layout must be computed and the remaining text set.
struct EffectContext {
  const records::MessageRecord& message;
  const records::LetterTable& letters;
  std::uint8_t messageChar;  // the effective message character
  GenerationState& state;
  ScriptWriter& writer;
};

// Runs the entry effect `code` over the whole remaining text: 1 no scroll, 2 right to left
// continuous, 3 right to left stopping when the line is full, 4 top to bottom, 5 bottom to top.
// Any other code writes nothing. Stops early once the writer has failed.
void runEntryEffect(EffectContext& run, std::uint8_t code);

// Moves the display rows out, one frame per move, until they are blank: 2 right to left,
// 3 left to right, 4 top to bottom, 5 bottom to top. 1 and every other code do nothing.
void runExitScroll(EffectContext& run, std::uint8_t code);

}  // namespace vorka::generation
