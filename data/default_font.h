// The installed default font: the glyphs of resources/fonts/DEFFONT.txt, built into the program,
// which generation draws with when a message names "DEFFONT.FNT" and no such file exists.
#pragma once

#include <string_view>
#include <vector>

#include "records/records.h"

namespace vorka::data {

// The font new messages name.
inline constexpr std::string_view kDefaultFontName = "DEFFONT.FNT";

// The default font's source text, as shipped.
std::string_view defaultFontText();

// The default font's letter records in the order of its source. Returns 0, or kInvalidDataFile
// when the shipped text does not parse (a build of a broken source; the tests refuse it).
[[nodiscard]] int defaultFont(std::vector<records::LetterRecord>* letters);

}  // namespace vorka::data
