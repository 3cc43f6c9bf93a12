// TEST-ONLY: the data the drills save and look for, the same in the drill program and in the
// tests that check what it left behind. Variant 0 is what the files hold before an operation;
// the operations save variant 1 (and the second copy of the program variant 2).
#pragma once

#include <string>
#include <vector>

#include "records/records.h"

namespace vorka::drills {

inline constexpr const char* kFontName = "DRILL.FNT";

// Variant 0 holds a few messages; the others enough to fill several pages, so that a save splits
// leaves and allocates slots in more than one class. Fields use their whole range: trailing
// spaces, a message character of 0, a blank font.
inline std::vector<records::MessageRecord> drillMessages(int variant) {
  const int count = variant == 0 ? 4 : 40 + 8 * variant;
  std::vector<records::MessageRecord> list;
  for (int i = 0; i < count; ++i) {
    records::MessageRecord m = records::MessageRecord::newMessageDefaults();
    m.MESSAGETEXT = "copy " + std::to_string(variant) + " message " + std::to_string(i) + "  ";
    m.SCRIPTNAME = "D" + std::to_string(variant) + "M" + std::to_string(i) + ".CFG";
    m.SCROLLDIRECTION = static_cast<std::uint8_t>(1 + (i + variant) % 5);
    m.MESSAGECHAR = static_cast<std::uint8_t>(i % 3 == 0 ? 0 : 128 + (i + variant) % 100);
    m.FONT = i % 4 == 0 ? "" : kFontName;
    m.ANONYMOUS = static_cast<std::uint8_t>(i % 2);
    list.push_back(m);
  }
  return list;
}

inline records::SetupRecord drillSetup(int variant) {
  records::SetupRecord cfg = records::SetupRecord::setupDefaults();
  cfg.QUAKECFGDIR = "C:\\QUAKE" + std::to_string(variant) + "\\ID1\\";
  cfg.NAMELENGTH = static_cast<std::uint8_t>(8 + variant);
  cfg.MESSAGECHAR = static_cast<std::uint8_t>(0x80 + variant);
  cfg.MAXLINESPERSCRIPT = static_cast<std::int16_t>(100 + variant);
  return cfg;
}

// Distinct letters in ascending LETTER order, as the editor's table keeps them.
inline std::vector<records::LetterRecord> drillLetters(int variant) {
  const int count = variant == 0 ? 5 : 40;
  std::vector<records::LetterRecord> letters;
  for (int i = 0; i < count; ++i) {
    records::LetterRecord letter;
    letter.LETTER = std::string(1, static_cast<char>('0' + i));
    letter.STARTCOL = 1;
    letter.ENDCOL = static_cast<std::uint8_t>(1 + (i + variant) % 5);
    letter.ROW1 = std::string(letter.ENDCOL, 'X');
    letter.ROW2 = variant == 0 ? "X" : "X X";
    letter.ROW3 = std::string(static_cast<std::size_t>(1 + i % 5), 'X');
    letter.ROW4 = "";
    letters.push_back(letter);
  }
  return letters;
}

}  // namespace vorka::drills
