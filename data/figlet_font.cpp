/*
 * Converts a FIGlet font to letter records in one pass over its lines: the header gives the height
 * and the number of comment lines to skip, then the glyphs follow in character order. For each
 * glyph the endmarks are cut, the ink is marked and its leftmost and rightmost columns are
 * tracked, and the rows are shifted left and cut to a letter's width. Overwide glyphs are
 * collected so that one error names them all. Results go to a local list that reaches the caller
 * only on full success.
 */
#include "data/figlet_font.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

#include "data/font_text.h"
#include "platform/errors.h"

namespace vorka::data {
namespace {

using records::LetterRecord;

constexpr int kRows = 4;
constexpr std::size_t kColumns = 5;
constexpr char kFirst = ' ';
constexpr char kLast = '~';

// The text's lines, without their line ends (LF or CR LF).
std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // Text that ends in a line feed leaves nothing after it, so no extra empty line is added.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Skips blanks, reads one integer and moves *rest past it. The number must end at a blank or at
// the end of the line, so "4x" is refused, as are an empty rest and a value that overflows int.
std::optional<int> numberAt(std::string_view* rest) {
  while (!rest->empty() && rest->front() == ' ') rest->remove_prefix(1);
  int value = 0;
  const auto [end, ec] = std::from_chars(rest->data(), rest->data() + rest->size(), value);
  if (ec != std::errc() || (end != rest->data() + rest->size() && *end != ' ')) return std::nullopt;
  rest->remove_prefix(static_cast<std::size_t>(end - rest->data()));
  return value;
}

// A glyph line without its endmarks: the run of equal characters that ends it.
std::string_view withoutEndmarks(std::string_view line) {
  if (line.empty()) return line;
  // The mark is whatever character ends the line, so it may differ between lines: "X X@@" becomes
  // "X X", and "@@" becomes empty.
  const char mark = line.back();
  while (!line.empty() && line.back() == mark) line.remove_suffix(1);
  return line;
}

std::string describe(char c) {
  return c == ' ' ? std::string("the space") : std::string("\"") + c + "\"";
}

}  // namespace

int parseFigletFont(std::string_view text, std::vector<LetterRecord>* out, std::string* error) {
  const std::vector<std::string_view> lines = linesOf(text);
  const auto fail = [error](std::string why) {
    *error = std::move(why);
    return static_cast<int>(kInvalidDataFile);
  };
  // The length test guarantees that index 5, the hardblank, exists.
  if (lines.empty() || !lines[0].starts_with("flf2a") || lines[0].size() < 6) {
    return fail("line 1: not a FIGlet font (it does not begin with \"flf2a\" and a hardblank)");
  }
  const char hardblank = lines[0][5];
  std::string_view rest = lines[0].substr(6);
  std::array<int, 5> header{};  // height, baseline, longest line, old layout, comment lines
  for (int& field : header) {
    const std::optional<int> value = numberAt(&rest);
    if (!value) return fail("line 1: the header does not give the height and the number of comment lines");
    field = *value;
  }
  const int height = header[0];
  const int comments = header[4];
  // Negative comments would wrap to a huge line index in the unsigned arithmetic below.
  if (height < 1 || comments < 0)
    return fail("line 1: the header gives a height below 1 or negative comments");
  // Must come before the glyph loop, which uses the height to index arrays of kRows rows.
  if (height > kRows) {
    return fail("the font is " + std::to_string(height) + " rows high; a letter has at most " +
                std::to_string(kRows));
  }

  std::vector<LetterRecord> letters;
  std::string tooWide;
  // Zero-based index of the first glyph line: with 2 comment lines it is 3, the fourth line of the
  // text.
  std::size_t at = 1 + static_cast<std::size_t>(comments);
  for (int code = kFirst; code <= kLast; ++code) {
    const char letter = static_cast<char>(code);
    if (at + static_cast<std::size_t>(height) > lines.size()) {
      // Names the line where the incomplete glyph starts. The minimum keeps it to one past the
      // last line when the comment count alone runs beyond the text.
      return fail("line " + std::to_string(std::min(at, lines.size()) + 1) +
                  ": the font ends before the glyph of " + describe(letter) + " is complete");
    }
    std::array<std::string, kRows> rows;
    bool defined = false;
    // npos means no ink so far; it is also the largest value, so the first ink column always
    // replaces it.
    std::size_t first = std::string::npos;
    std::size_t last = 0;
    for (int r = 0; r < height; ++r) {
      const std::string_view line = withoutEndmarks(lines[at + static_cast<std::size_t>(r)]);
      // One line with anything before its endmarks is enough, blanks included; this is what tells
      // a blank glyph from one the font lacks.
      defined = defined || !line.empty();
      for (std::size_t c = 0; c < line.size(); ++c) {
        const bool ink = line[c] != ' ' && line[c] != hardblank;
        rows[static_cast<std::size_t>(r)].push_back(ink ? 'X' : ' ');
        if (ink) {
          first = std::min(first, c);
          last = std::max(last, c);
        }
      }
    }
    // Advanced before either `continue`, so a skipped glyph does not shift those after it.
    at += static_cast<std::size_t>(height);
    if (!defined) continue;
    // Measures the ink across all rows together, not the line length: ink from column 2 to column
    // 7 is 6 wide and refused, while surrounding blanks cost nothing.
    if (first != std::string::npos && last - first + 1 > kColumns) {
      tooWide +=
          (tooWide.empty() ? "" : ", ") + describe(letter) + " (" + std::to_string(last - first + 1) + ")";
      continue;
    }
    LetterRecord record;
    record.LETTER = std::string(1, letter);
    records::FixedText<5>* const targets[kRows] = {&record.ROW1, &record.ROW2, &record.ROW3, &record.ROW4};
    for (std::size_t r = 0; r < kRows; ++r) {
      // All rows shift by the same `first`, which keeps the glyph's shape: with first = 2, "  X X"
      // becomes "X X". A row may be shorter than that, or unused below the font's height, and
      // substr would throw for a start beyond its end.
      const std::string& row = rows[r];
      *targets[r] =
          first == std::string::npos || first >= row.size() ? std::string() : row.substr(first, kColumns);
    }
    const ColumnBounds bounds = columnBounds(record);
    record.STARTCOL = bounds.start;
    record.ENDCOL = bounds.end;
    letters.push_back(record);
  }
  if (!tooWide.empty()) {
    return fail("glyphs wider than the " + std::to_string(kColumns) + " columns of a letter: " + tooWide);
  }
  *out = std::move(letters);
  return kOk;
}

}  // namespace vorka::data
