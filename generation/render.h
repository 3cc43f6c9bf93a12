// Drawing text through the letter table into the four display rows, and the message character
// that replaces every ink cell.
#pragma once

#include <cstdint>
#include <string_view>

#include "generation/generation_state.h"
#include "records/letter_table.h"

namespace vorka::generation {

// The columns of a glyph that are drawn: `start` as stored (0 counts as column 1) and the width
// ENDCOL - STARTCOL + 1. Stored bounds outside 0..5, or a negative width, are recomputed from the
// "X" cells of the rows (0 and 0, width 1, when no cell holds one). Width 0 is kept: such a glyph
// draws nothing and, like a missing letter, leaves two blank columns.
struct GlyphColumns {
  int start;
  int width;
};
GlyphColumns glyphColumns(const records::LetterRecord& glyph);

// Draws `text` (clipped: trailing spaces are not drawn) into fresh display rows, then applies
// the message character `messageChar` to each row. A missing letter leaves two blank columns;
// a glyph takes its width and one separating blank column.
void renderText(GenerationState& state, const records::LetterTable& letters, std::string_view text,
                std::uint8_t messageChar);

// Renders the clipped line text.
void renderLine(GenerationState& state, const records::LetterTable& letters, std::uint8_t messageChar);
// Renders the whole clipped remaining text at once, with no word wrap; the remaining text stays.
void renderMessage(GenerationState& state, const records::LetterTable& letters, std::uint8_t messageChar);

// Replaces every upper-case "X" of `row` by `messageChar`; every other byte stays.
void applyMessageCharacter(Row& row, std::uint8_t messageChar);

}  // namespace vorka::generation
