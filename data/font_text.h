// The readable text form of a font: one block per letter record, diff-friendly and exact, read
// and written by the font export and import commands and used for the installed default font.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/records.h"

namespace vorka::data {

// The form, as formatFontText writes it and parseFontText reads it:
//
//   letter A        names the letter: one printable ASCII character ("!" to "~") stands for
//                   itself; "\xNN" (two hex digits, either case) names any byte, so the space
//                   is "letter \x20". The writer escapes the space, "\" and every byte outside
//                   "!" to "~".
//   .X...           then four rows, ROW1 first, of exactly five cells each: "X" is ink, "." a
//   X.X..           blank (a space in the record); "\xNN" is the byte NN; any other printable
//   XXX..           ASCII character stands for itself, so a lower-case "x" stays "x". The writer
//   X.X..           escapes ".", "\" and "#" when they are the stored byte.
//   bounds 2 4      optional, right after the rows: the stored STARTCOL and ENDCOL (0 to 255).
//                   Without it both are derived from the rows by the column bounds rule; the
//                   writer emits it only when the stored bounds differ from what the rule gives.
//
// Lines whose first character is "#" and blank lines are ignored anywhere; trailing spaces, tabs
// and carriage returns are ignored on every line. Blocks keep their order, so a font's records
// survive in file order, duplicates of a letter included.

// STARTCOL and ENDCOL as the column bounds rule derives them from the rows: the leftmost and the
// rightmost column (1 to 5) that holds an upper-case "X" in any row, both 0 when none does.
struct ColumnBounds {
  std::uint8_t start = 0;
  std::uint8_t end = 0;
  friend bool operator==(const ColumnBounds&, const ColumnBounds&) = default;
};
ColumnBounds columnBounds(const records::LetterRecord& letter);

// Reads the text form into `out`, replacing its contents. Returns 0, or kInvalidDataFile with
// `error` set to "line N: what is wrong" (N 1-based); `out` is then left untouched. Any input is
// safe to pass. REQUIRES: out and error are not null.
[[nodiscard]] int parseFontText(std::string_view text, std::vector<records::LetterRecord>* out,
                                std::string* error);

// The text form of `letters`, in their order, after a short header comment. parseFontText gives
// back exactly the same records, byte for byte.
std::string formatFontText(const std::vector<records::LetterRecord>& letters);

}  // namespace vorka::data
