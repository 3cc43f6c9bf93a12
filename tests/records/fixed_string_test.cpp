/*
 * Checks text helpers that count positions from 1 and treat trailing spaces as padding, then the
 * fixed-width text type that follows the same rules. Clipping removes the padding, comparing
 * supplies it where one side is shorter, and assignment adds it or cuts to the width. Many cases
 * use NUL and bytes above 127, since the texts hold raw bytes and not C strings.
 */
#include "records/fixed_string.h"

#include <gtest/gtest.h>

#include <string>

#include "records/fixed_text.h"

namespace vorka::records {
namespace {

TEST(FixedString, SubstringStartAndLengthRules) {
  struct Case {
    std::string_view text;
    long start, length;
    std::string_view want;
  };
  // A start below 1 is moved to 1 without shortening the result: -4 with length 2 still gives
  // "AB". A length past the end is cut, so 10 from position 4 yields just the two characters left.
  const Case cases[] = {
      {"ABCDE", 1, 3, "ABC"},   {"ABCDE", 0, 2, "AB"},  // start 0 counts as 1
      {"ABCDE", -4, 2, "AB"},   {"ABCDE", 7, 2, ""},    // beyond the end
      {"ABCDE", 6, 1, ""},      {"ABCDE", 5, 1, "E"},   //
      {"ABCDE", 4, 10, "DE"},                           // longer than the rest
      {"ABCDE", 2, -1, "BCDE"},                         // negative length: the rest
      {"ABCDE", 3, 0, ""},      {"", 1, 5, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(substring(c.text, c.start, c.length), c.want) << c.text << " " << c.start << " " << c.length;
  }
}

TEST(FixedString, ClipRemovesTrailingSpacesOnly) {
  EXPECT_EQ(clip("  AB  C   "), "  AB  C");
  EXPECT_EQ(clip("     "), "");
  EXPECT_EQ(clip(""), "");
  EXPECT_EQ(clip(std::string_view("A\0 ", 3)), std::string_view("A\0", 2));  // NUL is not a space
  EXPECT_EQ(clip("A\t"), "A\t");
}

TEST(FixedString, FindGivesOneBasedPositionOrZero) {
  // The dot has five characters before it, hence position 6; 0 is free to mean not found because
  // positions begin at 1.
  EXPECT_EQ(find("HELLO.CFG", "."), 6u);
  EXPECT_EQ(find("A.B.C", "."), 2u);
  EXPECT_EQ(find("HELLO", "."), 0u);
  EXPECT_EQ(find("HELLO", "HELLO"), 1u);
  EXPECT_EQ(find("HELLO", "LO"), 4u);
  EXPECT_EQ(find("HEL", "HELLO"), 0u);
  EXPECT_EQ(find("hello", "L"), 0u);
}

TEST(FixedString, CompareExtendsTheShorterWithSpaces) {
  struct Case {
    std::string_view a, b;
    int want;
  };
  const Case cases[] = {
      {"ABC", "ABC   ", 0},
      {"", "    ", 0},
      {"ABC", "ABD", -1},
      {"a", "A", 1},                          // case sensitive
      {"AB", "AB!", -1},                      // the padding space (32) < '!' (33)
      {"A\x80", "A\x7f", 1},                  // unsigned bytes
      {std::string_view("A\0", 2), "A", -1},  // NUL sorts below space
  };
  for (const Case& c : cases) {
    const int got = compareText(c.a, c.b);
    // Reduces the result to -1, 0 or 1, as only its sign matters.
    EXPECT_EQ((got > 0) - (got < 0), c.want) << "[" << c.a << "] vs [" << c.b << "]";
  }
}

TEST(FixedString, LettersAreAsciiAlphabeticOnly) {
  // Runs through all 256 byte values, including those that turn negative where char is signed.
  for (int c = 0; c < 256; ++c) {
    const bool want = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    EXPECT_EQ(isLetter(static_cast<char>(c)), want) << c;
  }
}

TEST(FixedString, N03AndEightBitWrap) {
  EXPECT_EQ(formatN03(0), "000");
  EXPECT_EQ(formatN03(1), "001");
  EXPECT_EQ(formatN03(12), "012");
  EXPECT_EQ(formatN03(999), "999");
  EXPECT_EQ(wrap8(255), 255);
  EXPECT_EQ(wrap8(256), 0);
  // Results wrap modulo 256: 8 - 8 - 1 is -1, which becomes 255, and 33 - 99 is -66, which becomes
  // 190.
  EXPECT_EQ(wrap8(8 - 8 - 1), 255);  // characters per line for a name length of 38
  EXPECT_EQ(wrap8(33 - 99), 190);
}

TEST(FixedText, AssignmentPadsOrCuts) {
  FixedText<12> name;
  EXPECT_EQ(name.view(), std::string(12, ' '));
  name = "HELLO.CFG";
  EXPECT_EQ(name.view(), "HELLO.CFG   ");
  EXPECT_EQ(name.clipped(), "HELLO.CFG");
  name = "ABCDEFGHIJKLM";  // 13 characters keep the first 12
  EXPECT_EQ(name.view(), "ABCDEFGHIJKL");
  name = "";
  EXPECT_TRUE(name.blank());
  name = "  A";
  EXPECT_EQ(name.clipped(), "  A");
}

TEST(FixedText, HoldsAnyByte) {
  // The explicit length keeps the leading NUL from ending the string at once.
  const std::string raw("\x00\xff\x0b\x80 ", 5);
  FixedText<6> t;
  t = raw;
  EXPECT_EQ(t.view(), raw + " ");
  // The fifth byte is itself a space, so it goes together with the padding and four bytes remain.
  EXPECT_EQ(t.clipped(), raw.substr(0, 4));
  EXPECT_EQ(static_cast<unsigned char>(t.data()[1]), 0xff);
}

TEST(FixedText, ComparesAsTextsAcrossWidths) {
  // Widths 12 and 64 pad the same name differently, yet the two must compare equal.
  const FixedText<12> a("DEFFONT.FNT");
  const FixedText<64> b("DEFFONT.FNT");
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(a == "DEFFONT.FNT");
  EXPECT_FALSE(a == "deffont.fnt");
  EXPECT_TRUE(FixedText<3>("AB") < FixedText<3>("AC"));
  EXPECT_TRUE(FixedText<3>("AB") < std::string_view("AB!"));  // its padding space sorts below '!'
  // The padding space is 32 and the other byte is 31, so here the shorter text is the greater one.
  EXPECT_TRUE(FixedText<3>("AB") > std::string_view("AB\x1f"));
}

}  // namespace
}  // namespace vorka::records
