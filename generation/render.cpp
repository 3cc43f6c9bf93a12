/*
 * Turns a text into a four-row banner picture. For each character, renderText looks up a glyph,
 * asks glyphColumns which of its columns count, and appends those cells to each display row at a
 * shared running column. Ink stays "X" until the whole text is laid, and only then becomes the
 * message character. The line and whole-message variants differ only in which text of the state
 * they pass.
 */
#include "generation/render.h"

#include "records/fixed_string.h"

namespace vorka::generation {

GlyphColumns glyphColumns(const records::LetterRecord& glyph) {
  const int start = glyph.STARTCOL;
  const int end = glyph.ENDCOL;
  // STARTCOL 2 and ENDCOL 4 give width 3; ENDCOL one below STARTCOL gives width 0 and is still
  // accepted.
  if (start <= 5 && end <= 5 && end >= start - 1) return {start, end - start + 1};
  // Bounds no font editor would store: take the leftmost and rightmost inked columns instead.
  int first = 0;
  int last = 0;
  for (int k = 1; k <= 4; ++k) {
    const std::string_view cells = glyph.row(k).view();
    for (int col = 1; col <= 5; ++col) {
      if (cells[static_cast<std::size_t>(col - 1)] != 'X') continue;
      if (first == 0 || col < first) first = col;
      if (col > last) last = col;
    }
  }
  return {first, last - first + 1};
}

void renderText(GenerationState& state, const records::LetterTable& letters, std::string_view text,
                std::uint8_t messageChar) {
  for (Row& row : state.displayRows) row.clear();
  int column = 0;
  for (const char c : records::clip(text)) {
    const records::LetterRecord* glyph = letters.find(c);
    if (glyph == nullptr) {
      column += 2;
      continue;
    }
    const GlyphColumns cols = glyphColumns(*glyph);
    for (int k = 1; k <= 4; ++k) {
      Row& row = state.displayRows[static_cast<std::size_t>(k - 1)];
      // Pads the row up to the glyph's column. This fills the separating blanks and any gap of a
      // missing letter, which only moved the column.
      row.resize(static_cast<std::size_t>(column), ' ');
      row += records::substring(glyph->row(k).view(), cols.start, cols.width);
    }
    column += cols.width;
    if (cols.width == 0) column += 1;
    column += 1;
  }
  // Counts the blank after the last glyph too: widths 3 and 2 end at column 7.
  state.columnPosition = static_cast<std::int16_t>(column);
  for (Row& row : state.displayRows) applyMessageCharacter(row, messageChar);
}

void renderLine(GenerationState& state, const records::LetterTable& letters, std::uint8_t messageChar) {
  renderText(state, letters, state.lineText.view(), messageChar);
}

void renderMessage(GenerationState& state, const records::LetterTable& letters, std::uint8_t messageChar) {
  renderText(state, letters, state.remainingText.view(), messageChar);
}

void applyMessageCharacter(Row& row, std::uint8_t messageChar) {
  const std::size_t n = records::clip(row).size();
  for (std::size_t i = 0; i < n; ++i) {
    if (row[i] == 'X') row[i] = static_cast<char>(messageChar);
  }
}

}  // namespace vorka::generation
