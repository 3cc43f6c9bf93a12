/*
 * Parses the font text built into the program with parseFontText, the error text being dropped so
 * that callers get only the code. The size is a separate symbol because the array is declared
 * without a bound.
 */
#include "data/default_font.h"

#include <cstddef>
#include <string>

#include "data/font_text.h"

namespace vorka::data {

// Defined in the source generated from resources/fonts/DEFFONT.txt.
extern const char kDefaultFontText[];
extern const std::size_t kDefaultFontTextSize;

std::string_view defaultFontText() {
  return {kDefaultFontText, kDefaultFontTextSize};
}

int defaultFont(std::vector<records::LetterRecord>* letters) {
  std::string error;
  return parseFontText(defaultFontText(), letters, &error);
}

}  // namespace vorka::data
