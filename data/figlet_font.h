// FIGlet fonts (".flf" files) read as letter records, for vorka-cli font-import --figlet: a
// FIGfont of at most four rows whose glyphs fit the five columns of a letter.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "records/records.h"

namespace vorka::data {

// The form read, as the FIGfont format lays it out:
//   flf2a$ 4 3 10 0 2 ...   the header: the signature "flf2a" with the hardblank right after it,
//                           then the height, the baseline, the longest line, the old layout and
//                           the number of comment lines (what follows them is not needed here);
//   comment lines;
//   the glyphs of the 95 characters from space to "~", in that order, each as `height` lines
//   that end in one or two endmarks: the line's last character, repeated at its end.
// The glyphs after "~" (the seven German ones and code-tagged ones) are not read: a message is
// typed in the game's own character set, whose codes above 127 are pictures.
//
// Each glyph becomes a letter record: its lines are rows 1 to `height`, every sub-character that
// is not a blank or a hardblank an ink cell ("X"), shifted left so that its first inked column is
// column 1, and its bounds those the column bounds rule gives. A glyph without any sub-character
// (its endmarks flush left: the font does not define it) gives no record; one of blanks and
// hardblanks only gives a blank glyph. Records come in ascending byte order of LETTER.
//
// Returns 0, or kInvalidDataFile with `error` saying what is wrong or does not fit: a text that is
// not a FIGfont, a font of more than four rows, glyphs whose ink spans more than five columns
// (all of them named, with their widths), or a font that ends inside a glyph. `out` is then left
// untouched. Any input is safe to pass. REQUIRES: out and error are not null.
[[nodiscard]] int parseFigletFont(std::string_view text, std::vector<records::LetterRecord>* out,
                                  std::string* error);

}  // namespace vorka::data
