/*
 * Translates letter records to text and back. Parser goes through the text once, and its state
 * (open_, rows_, hasBounds_) decides which kind of line may come next. A letter line appends a
 * record to letters_, the row and bounds lines after it fill that last record, and closeBlock
 * checks it. The list moves to the caller only after the last block has closed. Both directions
 * use columnBounds: the reader to supply bounds, the writer to see whether they need a line.
 */
#include "data/font_text.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "platform/errors.h"

namespace vorka::data {
namespace {

using records::FixedText;
using records::LetterRecord;

// Each line must start with "#", or parseFontText would take it for content and refuse the text.
constexpr std::string_view kHeader =
    "# VORKA font text: one block per letter, in the font's record order.\n"
    "# \"letter C\" names the letter: C itself when it is \"!\" to \"~\", \\xNN (hex) for any byte.\n"
    "# Four rows of five cells follow, top row first: X ink, . blank, \\xNN any other byte; other\n"
    "# printable characters stand for themselves. \"bounds S E\" keeps stored column bounds that\n"
    "# differ from the inked columns. Lines starting with # are comments.\n";

// The space (0x20) is left out, so it needs an escape as a letter and has its own sign, ".", as a
// cell.
constexpr bool isPrintable(unsigned char c) {
  return c >= 0x21 && c <= 0x7E;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The byte of the escape "\xNN" at the start of `text`, or nothing when it is not one.
std::optional<char> escapeAt(std::string_view text) {
  // The length test comes first so that text[0] to text[3] exist. Text after the escape is allowed
  // here; letterLine, which wants none, checks the size itself.
  if (text.size() < 4 || text[0] != '\\' || text[1] != 'x') return std::nullopt;
  const int high = hexDigit(text[2]);
  const int low = hexDigit(text[3]);
  if (high < 0 || low < 0) return std::nullopt;
  return static_cast<char>(high * 16 + low);
}

void appendEscape(std::string& out, char c) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  // Where char is signed, a byte such as 0xE4 is negative and would give a wrong index; as
  // unsigned it gives 14 and 4, hence "\xE4".
  const auto u = static_cast<unsigned char>(c);
  out += "\\x";
  out += kHex[u >> 4];
  out += kHex[u & 0xF];
}

std::string describeByte(char c) {
  std::string s;
  if (isPrintable(static_cast<unsigned char>(c))) {
    s = std::string("\"") + c + "\"";
  } else {
    appendEscape(s, c);
  }
  return s;
}

std::string_view stripTrailing(std::string_view line) {
  // run() splits at "\n" alone, so the "\r" of a CRLF line end is still here to be removed.
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) {
    line.remove_suffix(1);
  }
  return line;
}

// The rest of `line` after `keyword` and the blanks that follow it, or nothing when the line does
// not start with the keyword as a whole word.
std::optional<std::string_view> afterKeyword(std::string_view line, std::string_view keyword) {
  if (!line.starts_with(keyword)) return std::nullopt;
  std::string_view rest = line.substr(keyword.size());
  // Refuses "letters A", where an "s" follows the keyword. A bare "letter" passes with an empty
  // rest, which letterLine then reports.
  if (!rest.empty() && rest[0] != ' ' && rest[0] != '\t') return std::nullopt;
  while (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) rest.remove_prefix(1);
  return rest;
}

std::optional<std::uint8_t> parseSmallNumber(std::string_view digits) {
  // Three digits keep the value at 999 or less, so the sum cannot overflow; "007" is 7, and "256"
  // is refused by the range test below.
  if (digits.empty() || digits.size() > 3) return std::nullopt;
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > 255) return std::nullopt;
  return static_cast<std::uint8_t>(value);
}

// Returns a reference into the record, so an assignment to it sets the row. REQUIRES: k is 1 to 4;
// other values would land on ROW4.
FixedText<5>& rowOf(LetterRecord& letter, int k) {
  switch (k) {
    case 1:
      return letter.ROW1;
    case 2:
      return letter.ROW2;
    case 3:
      return letter.ROW3;
    default:
      return letter.ROW4;
  }
}

// Reads the text line by line. A block is open from its letter line until the next letter line or
// the end; the four lines after the letter line are its rows whatever they hold.
class Parser {
 public:
  Parser(std::string_view text, std::string* error) : text_(text), error_(error) {}

  bool run(std::vector<LetterRecord>* out) {
    std::size_t at = 0;
    // With "<=" the empty piece after a final "\n" counts as one more line, which line() ignores.
    // A last line without "\n" ends at size(), so at becomes size() + 1 and the loop stops.
    while (at <= text_.size()) {
      const std::size_t end = std::min(text_.find('\n', at), text_.size());
      ++lineNumber_;
      if (!line(stripTrailing(text_.substr(at, end - at)))) return false;
      at = end + 1;
    }
    // No letter line follows the last block, so it is closed here, and missing rows are reported
    // at its own letter line.
    if (!closeBlock(letterLine_)) return false;
    *out = std::move(letters_);
    return true;
  }

 private:
  bool line(std::string_view text) {
    if (text.empty() || text[0] == '#') return true;
    const bool inRows = open_ && rows_ < 4;
    // Tested before the rows, so that a block cut short is noticed at the next letter line. No
    // valid row is lost: the keyword alone has six characters, and a row has five cells.
    if (const auto rest = afterKeyword(text, "letter")) {
      if (!closeBlock(lineNumber_)) return false;
      return letterLine(*rest);
    }
    if (inRows) {
      if (afterKeyword(text, "bounds")) return closeBlock(lineNumber_);  // reports the missing rows
      return rowLine(text);
    }
    if (const auto rest = afterKeyword(text, "bounds"); rest && open_) return boundsLine(*rest);
    // A fifth row ends here, as does a bounds line before the first letter line.
    return fail(lineNumber_, open_ ? "expected a letter line or a bounds line" : "expected a letter line");
  }

  bool letterLine(std::string_view written) {
    LetterRecord letter;
    // A lone "\" is accepted here as itself, although formatFontText writes it as an escape.
    if (written.size() == 1 && isPrintable(static_cast<unsigned char>(written[0]))) {
      letter.LETTER = written;
    } else if (const auto byte = escapeAt(written); byte && written.size() == 4) {
      letter.LETTER = std::string_view(&*byte, 1);
    } else {
      return fail(lineNumber_, "the letter must be one character from \"!\" to \"~\" or an escape \\xNN");
    }
    letters_.push_back(letter);
    open_ = true;
    rows_ = 0;
    hasBounds_ = false;
    letterLine_ = lineNumber_;
    return true;
  }

  bool rowLine(std::string_view text) {
    const int k = rows_ + 1;
    std::array<char, 5> cells{};
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size();) {
      char cell = 0;
      const auto c = static_cast<unsigned char>(text[i]);
      if (c == '\\') {
        const auto byte = escapeAt(text.substr(i));
        if (!byte) return fail(lineNumber_, rowName(k) + ": \"\\\" must start an escape \\xNN");
        cell = *byte;
        i += 4;
      } else if (c == '.') {
        cell = ' ';
        ++i;
      } else if (isPrintable(c)) {
        cell = static_cast<char>(c);
        ++i;
      } else if (c == ' ' || c == '\t') {
        return fail(lineNumber_, rowName(k) + ": a blank cell is written \".\"");
      } else {
        return fail(lineNumber_, rowName(k) + ": the byte " + describeByte(static_cast<char>(c)) +
                                     " must be written as an escape \\xNN");
      }
      // Cells past the fifth are counted but not stored, so the message can give the true number.
      // Cells are not characters: "\x23X..." has eight characters and five cells.
      if (count < cells.size()) cells[count] = cell;
      ++count;
    }
    if (count != cells.size()) {
      return fail(lineNumber_, rowName(k) + " has " + std::to_string(count) + " cells; a row has five");
    }
    rowOf(letters_.back(), k) = std::string_view(cells.data(), cells.size());
    rows_ = k;
    return true;
  }

  bool boundsLine(std::string_view rest) {
    if (hasBounds_) return fail(lineNumber_, "a second bounds line for " + letterName());
    // For "2 4" the gap is at 1, giving "2" and "4". With one number the second is empty, and with
    // three it is "4 5"; parseSmallNumber refuses both.
    const std::size_t gap = rest.find_first_of(" \t");
    std::string_view second = gap == std::string_view::npos ? std::string_view() : rest.substr(gap);
    while (!second.empty() && (second[0] == ' ' || second[0] == '\t')) second.remove_prefix(1);
    const auto start = parseSmallNumber(rest.substr(0, gap));
    const auto end = parseSmallNumber(second);
    if (!start || !end) return fail(lineNumber_, "a bounds line holds two numbers from 0 to 255");
    // The pair is stored as written, even with start above end or beyond column 5, so that odd
    // stored bounds survive a round trip.
    letters_.back().STARTCOL = *start;
    letters_.back().ENDCOL = *end;
    hasBounds_ = true;
    return true;
  }

  // Ends the open block: it needs its four rows, and takes the derived bounds unless it has its own.
  bool closeBlock(int lineForError) {
    // True for the first letter line and for a text without letters, which therefore parses to an
    // empty list.
    if (!open_) return true;
    if (rows_ < 4) {
      return fail(lineForError, letterName() + " has " + std::to_string(rows_) + " of its four rows");
    }
    // A flag and not a test for 0, because "bounds 0 0" is a valid line whose zeros must not be
    // replaced by derived bounds.
    if (!hasBounds_) {
      const ColumnBounds bounds = columnBounds(letters_.back());
      letters_.back().STARTCOL = bounds.start;
      letters_.back().ENDCOL = bounds.end;
    }
    open_ = false;
    return true;
  }

  // Reads letters_.back(), so a block must have been started before this or rowName() is called.
  std::string letterName() const { return "letter " + describeByte(letters_.back().LETTER.view()[0]); }
  std::string rowName(int k) const { return "row " + std::to_string(k) + " of " + letterName(); }

  bool fail(int line, const std::string& what) {
    *error_ = "line " + std::to_string(line) + ": " + what;
    return false;
  }

  std::string_view text_;
  std::string* error_;
  std::vector<LetterRecord> letters_;
  int lineNumber_ = 0;
  bool open_ = false;  // a letter line has been read and its block not yet closed
  int rows_ = 0;       // rows read for the open block
  bool hasBounds_ = false;
  int letterLine_ = 0;
};

}  // namespace

ColumnBounds columnBounds(const LetterRecord& letter) {
  ColumnBounds bounds;
  for (int k = 1; k <= 4; ++k) {
    const std::string_view row = letter.row(k).view();
    for (std::uint8_t column = 1; column <= 5; ++column) {
      if (row[column - 1] != 'X') continue;
      // Columns count from 1, so 0 can mean that no ink was found yet. Rows ".X..." and "X.X.."
      // give 2 and 2 after the first, then 1 and 3.
      if (bounds.start == 0 || column < bounds.start) bounds.start = column;
      if (column > bounds.end) bounds.end = column;
    }
  }
  return bounds;
}

int parseFontText(std::string_view text, std::vector<LetterRecord>* out, std::string* error) {
  Parser parser(text, error);
  return parser.run(out) ? kOk : kInvalidDataFile;
}

std::string formatFontText(const std::vector<LetterRecord>& letters) {
  std::string out(kHeader);
  for (const LetterRecord& letter : letters) {
    out += "\nletter ";
    const char name = letter.LETTER.view()[0];
    if (isPrintable(static_cast<unsigned char>(name)) && name != '\\') {
      out += name;
    } else {
      appendEscape(out, name);
    }
    out += '\n';
    for (int k = 1; k <= 4; ++k) {
      for (char cell : letter.row(k).view()) {
        // A stored "." would read back as a space, a "\" as the start of an escape, and a "#" in
        // the first cell would turn the row into a comment; so these three are escaped.
        if (cell == ' ') {
          out += '.';
        } else if (isPrintable(static_cast<unsigned char>(cell)) && cell != '.' && cell != '\\' &&
                   cell != '#') {
          out += cell;
        } else {
          appendEscape(out, cell);
        }
      }
      out += '\n';
    }
    // With ink in columns 1 to 3, stored bounds 1 and 3 write no line, since the reader derives
    // them; 1 and 5 write "bounds 1 5".
    if (columnBounds(letter) != ColumnBounds{letter.STARTCOL, letter.ENDCOL}) {
      out += "bounds " + std::to_string(letter.STARTCOL) + " " + std::to_string(letter.ENDCOL) + "\n";
    }
  }
  return out;
}

}  // namespace vorka::data
