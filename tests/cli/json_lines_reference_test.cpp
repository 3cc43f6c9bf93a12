// The line reader against a reference that reads each line into a whole JSON value first and
// then takes its keys in sorted order: the two must accept the same lines, build the same records
// and refuse with the same text, whichever of several faults a line holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "cli/json_lines.h"

namespace vorka::cli {
namespace {

using records::FieldDescriptor;
using records::FieldType;
using records::LetterRecord;
using records::MessageRecord;
using records::SetupRecord;

// Checks one value against its field and puts it into the record image. The result is the refusal
// text, or "" once stored; the image is written only after all checks have passed, so a refused
// value leaves it unchanged.
std::string referenceStore(const nlohmann::json& value, const FieldDescriptor& f, std::uint8_t* image) {
  if (f.type == FieldType::kText) {
    if (!value.is_string()) return "expected a string";
    const std::string& utf8 = value.get_ref<const std::string&>();
    std::string bytes;
    std::size_t i = 0;
    while (i < utf8.size()) {
      char32_t code = 0;
      // The character check runs while the text is converted, before its length is known. Thirteen
      // plain characters followed by U+0100 in a field of 12 are therefore refused for position
      // 14, not for being too long.
      if (!nextUtf8Character(utf8, &i, &code) || code > 0xFF) {
        // The position counts characters, not UTF-8 bytes: after "ab" two bytes have been stored,
        // so the next character is at position 3.
        return "character " + unicodeName(code) + " at position " + std::to_string(bytes.size() + 1) +
               " is above U+00FF (one byte per character)";
      }
      bytes.push_back(static_cast<char>(code));
    }
    if (bytes.size() > f.width) {
      return std::to_string(bytes.size()) + " characters do not fit its " + std::to_string(f.width);
    }
    // Fills the field with blanks first so that a shorter text also overwrites the rest of the
    // default value.
    std::memset(image + f.offset, ' ', f.width);
    std::memcpy(image + f.offset, bytes.data(), bytes.size());
    return {};
  }
  // Goes by how the number was parsed, not by its value: 1.0 and 1E2 are reals and are refused. So
  // is 18446744073709551616, which is too big for 64 bits and becomes a real.
  if (!value.is_number_integer()) return "expected an integer";
  const bool isByte = f.type == FieldType::kByte;
  const std::int64_t low = isByte ? 0 : std::numeric_limits<std::int16_t>::min();
  const std::int64_t high = isByte ? 255 : std::numeric_limits<std::int16_t>::max();
  const std::string range = isByte ? "a BYTE (0 to 255)" : "a SHORT (-32768 to 32767)";
  // Large unsigned values must be caught before the signed conversion below. 18446744073709551615
  // would turn into -1 there and pass as a SHORT.
  if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(high)) {
    return value.dump() + " does not fit " + range;
  }
  const auto n = value.get<std::int64_t>();
  if (n < low || n > high) return value.dump() + " does not fit " + range;
  if (isByte) {
    image[f.offset] = static_cast<std::uint8_t>(n);
  } else {
    // Stored low byte first, in two's complement: -32768 is 0x8000 and becomes 0x00, 0x80.
    const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(n));
    image[f.offset] = static_cast<std::uint8_t>(u & 0xFFu);
    image[f.offset + 1] = static_cast<std::uint8_t>(u >> 8);
  }
  return {};
}

// The whole-value reading: "" and *image filled, or the refusal without its line number.
template <typename Record>
std::string referenceRead(const std::string& line, typename Record::Bytes* image) {
  using Form = JsonForm<Record>;
  const std::string prefix = std::string(Form::kPrefix) + ":";
  std::string repeated;
  std::set<std::string> seen;
  // The parsed object keeps one value for a repeated key and says nothing about it, so repeats
  // have to be noticed while parsing. The callback just watches; returning true keeps every value.
  const nlohmann::json::parser_callback_t onEvent = [&](int depth, nlohmann::json::parse_event_t event,
                                                        nlohmann::json& parsed) {
    // Depth 1 means keys of the outermost object. A repeat inside a nested object, as in
    // {"MTB:FONT": {"a": 1, "a": 2}}, is not reported, and the field is refused for its type
    // instead.
    if (event == nlohmann::json::parse_event_t::key && depth == 1 && parsed.is_string()) {
      // Keeps the first repeat met in line order: for Z, Z, Y, Y it is Z, although Y sorts first.
      if (!seen.insert(parsed.get<std::string>()).second && repeated.empty())
        repeated = parsed.get<std::string>();
    }
    return true;
  };
  nlohmann::json object;
  try {
    // The whole line is parsed before anything is judged, which is why bad JSON wins over a
    // repeated key or a field fault earlier in the line.
    object = nlohmann::json::parse(line.begin(), line.end(), onEvent);
  } catch (const nlohmann::json::parse_error& e) {
    const std::string what = e.what();
    // The library's message starts with its own identifier and position. The reason begins after
    // the first ": " that follows the word "column".
    const std::size_t why = what.find(": ", what.find("column"));
    std::string reason = why == std::string::npos ? what : what.substr(why + 2);
    // Drops the library's quotation of the last token and whatever follows it, so "invalid
    // literal" ends the text there.
    reason = reason.substr(0, reason.find("; last read"));
    return "bad JSON at column " + std::to_string(e.byte) + ": " + reason;
  } catch (const nlohmann::json::exception& e) {
    // Errors that are not syntax errors carry no position. The overflow of 1e400 arrives here, so
    // its refusal names no column.
    return std::string("bad JSON: ") + e.what();
  }
  if (!object.is_object())
    return "expected a JSON object holding one " + std::string(Form::kWhat) + " record";
  // Comes before any field is looked at, so a repeat outranks the faults of all fields, even of
  // those before it in the line.
  if (!repeated.empty()) return "field \"" + repeated + "\": given twice";
  *image = Form::defaults().toBytes();
  // The library's default object type is a sorted map, so the fields are visited in key order. For
  // "b", "MTB:ROWDELAY" and "A" the refusal names "A", whatever the order in the line.
  for (const auto& item : object.items()) {
    const std::string& key = item.key();
    // The whole key has to match, prefix included: "MTB", "MTB:" and "CFG:FONT" are all unknown to
    // a message record.
    const auto field =
        std::find_if(Record::kFields.begin(), Record::kFields.end(),
                     [&](const FieldDescriptor& f) { return key == prefix + std::string(f.name); });
    if (field == Record::kFields.end()) {
      return "field \"" + key + "\": unknown field of a " + std::string(Form::kWhat) + " record";
    }
    // The first refusal ends the reading. The image may then be partly filled, which does no harm
    // because agreeOn compares images only for lines that were read.
    if (const std::string refusal = referenceStore(item.value(), *field, image->data()); !refusal.empty()) {
      return "field \"" + key + "\": " + refusal;
    }
  }
  return {};
}

// Reads `line` both ways and checks they agree; gives the reader's refusal ("" when read).
template <typename Record>
std::string agreeOn(const std::string& line) {
  typename Record::Bytes expected{};
  const std::string want = referenceRead<Record>(line, &expected);
  Record record;
  std::string error;
  const bool read = parseRecordLine(line, 7, &record, &error);
  EXPECT_EQ(read, want.empty()) << line;
  if (read) {
    EXPECT_EQ(record.toBytes(), expected) << line;
    return {};
  }
  EXPECT_EQ(error, "line 7: " + want) << line;
  // Returns the reader's own text, which lets a caller also hold it against a literal.
  return error;
}

struct Case {
  std::string line;
  std::string refusal;  // "" for a line that reads
};

TEST(JsonLinesReference, EveryKindOfLineReadsAndIsRefusedAsTheReferenceDoes) {
  // The literal refusals fix the wording and the precedence of faults independently, so the reader
  // and the reference cannot drift away together unnoticed.
  const std::vector<Case> cases = {
      {R"({})", ""},
      {R"({"MTB:MESSAGETEXT": "HI", "MTB:SCROLLDELAY": 7, "MTB:FONT": "F.FNT"})", ""},
      {R"({"MTB:MESSAGETEXT": "\u00e9\u0000\u00ff x", "MTB:SCROLLDIRECTION": 0})", ""},
      {R"({"MTB:ROWDELAY": 255, "MTB:MESSAGECHAR": 0, "MTB:OLDQUAKE": -0})", ""},
      {R"(  {"MTB:SCRIPTNAME": "A.CFG"}  )", ""},
      {R"({"MTB:MESSAGETEXT": "é"})", ""},
      // bad JSON, wherever it is, wins over every other fault
      {R"({"MTB:X": 1, "MTB:X": 2, "MTB:Y": )",
       "line 7: bad JSON at column 35: syntax error while parsing value - unexpected end of input; expected "
       "'[', '{', or a literal"},
      {R"([1, 2)",
       "line 7: bad JSON at column 6: syntax error while parsing array - unexpected end of input; expected "
       "']'"},
      {R"({"MTB:FONT": 1} x)",
       "line 7: bad JSON at column 17: syntax error while parsing value - invalid literal"},
      {R"({"MTB:FONT": "\ud800"})", ""},
      {R"({"MTB:FONT": "a)"
       "\x01"
       R"("})",
       ""},
      {R"({"MTB:ROWDELAY": 1e400, "MTB:X": 1})",
       "line 7: bad JSON: [json.exception.out_of_range.406] number overflow parsing '1e400'"},
      {R"({"MTB:FONT": "\xff"})", ""},
      {"", ""},
      // not an object
      {R"([{"MTB:FONT": 1}])", "line 7: expected a JSON object holding one message record"},
      {R"("MTB:FONT")", "line 7: expected a JSON object holding one message record"},
      {R"(null)", "line 7: expected a JSON object holding one message record"},
      {R"(12)", "line 7: expected a JSON object holding one message record"},
      // a key given twice wins over the field faults, even of keys before it
      {R"({"MTB:A": 1, "MTB:FONT": 1, "MTB:FONT": "X"})", "line 7: field \"MTB:FONT\": given twice"},
      {R"({"Z": 1, "Z": 2, "Y": 1, "Y": 2})", "line 7: field \"Z\": given twice"},
      {R"({"MTB:FONT": {"a": 1, "a": 2}})", "line 7: field \"MTB:FONT\": expected a string"},
      // field faults: the key that sorts first is named, whatever the order of the line
      {R"({"MTB:ROWDELAY": 256, "MTB:FONT": 3, "MTB:ANONYMOUS": "1"})",
       "line 7: field \"MTB:ANONYMOUS\": expected an integer"},
      {R"({"b": 1, "MTB:ROWDELAY": -1, "A": 1})", "line 7: field \"A\": unknown field of a message record"},
      {R"({"MTB:SCROLLDELAY": 1.0})", "line 7: field \"MTB:SCROLLDELAY\": expected an integer"},
      {R"({"MTB:SCROLLDELAY": true})", "line 7: field \"MTB:SCROLLDELAY\": expected an integer"},
      {R"({"MTB:FONT": null})", "line 7: field \"MTB:FONT\": expected a string"},
      {R"({"MTB:FONT": false})", "line 7: field \"MTB:FONT\": expected a string"},
      {R"({"MTB:FONT": ["X"]})", "line 7: field \"MTB:FONT\": expected a string"},
      {R"({"MTB:ROWDELAY": [1], "MTB:SCROLLDELAY": 2})",
       "line 7: field \"MTB:ROWDELAY\": expected an integer"},
      {R"({"MTB:ROWDELAY": 18446744073709551615})",
       "line 7: field \"MTB:ROWDELAY\": 18446744073709551615 does not fit a BYTE (0 to 255)"},
      {R"({"MTB:ROWDELAY": 18446744073709551616})", "line 7: field \"MTB:ROWDELAY\": expected an integer"},
      {R"({"MTB:ROWDELAY": -9223372036854775808})",
       "line 7: field \"MTB:ROWDELAY\": -9223372036854775808 does not fit a BYTE (0 to 255)"},
      {R"({"MTB:ROWDELAY": 1E2})", "line 7: field \"MTB:ROWDELAY\": expected an integer"},
      {R"({"MTB:FONT": "\u0100"})",
       "line 7: field \"MTB:FONT\": character U+0100 at position 1 is above U+00FF (one byte per character)"},
      {R"({"MTB:FONT": "ab\ud83d\ude00"})",
       "line 7: field \"MTB:FONT\": character U+1F600 at position 3 is above U+00FF (one byte per "
       "character)"},
      {R"({"MTB:FONT": "0123456789ABC\u0100"})",
       "line 7: field \"MTB:FONT\": character U+0100 at position 14 is above U+00FF (one byte per "
       "character)"},
      {R"({"MTB:FONT": "0123456789ABCDEF"})", "line 7: field \"MTB:FONT\": 16 characters do not fit its 12"},
      {R"({"MTB:FONTX": 1, "MTB:": 2, "MTB": 3})",
       "line 7: field \"MTB\": unknown field of a message record"},
      {R"({"CFG:FONT": "X"})", "line 7: field \"CFG:FONT\": unknown field of a message record"},
  };
  for (const Case& c : cases) {
    const std::string got = agreeOn<MessageRecord>(c.line);
    // Lines whose fate is left to the reference alone (invalid UTF-8, lone surrogates) have "".
    if (!c.refusal.empty()) {
      EXPECT_EQ(got, c.refusal) << c.line;
    }
    // The message lines go to the other two record types as well. There the MTB keys are unknown
    // fields, while bad JSON and repeated keys must be refused just as before.
    agreeOn<SetupRecord>(c.line);
    agreeOn<LetterRecord>(c.line);
  }
  // Values just outside and exactly on the limits of a SHORT, and texts at or over their width.
  // The second line has two faults, and CFG:MAXLINESPERSCRIPT is named because it sorts first.
  const std::vector<std::string> setupAndLetter = {
      R"({"CFG:MAXLINESPERSCRIPT": -32769})", R"({"CFG:MAXLINESPERSCRIPT": 32768, "CFG:NAMELENGTH": 256})",
      R"({"CFG:MAXLINESPERSCRIPT": -32768, "CFG:NAMESCRIPT": "\u00b7"})",
      R"({"FF:LETTER": "\u00b7", "FF:ROW4": "X X"})", R"({"FF:LETTER": "AB", "FF:STARTCOL": -1})"};
  for (const std::string& line : setupAndLetter) {
    agreeOn<SetupRecord>(line);
    agreeOn<LetterRecord>(line);
  }
}

TEST(JsonLinesReference, DamagedLinesAreRefusedAsTheReferenceDoes) {
  // The seeds already hold nested values, an unknown key, a number out of range and a repeated
  // key, so a small edit can change which fault has to win.
  const std::vector<std::string> seeds = {
      R"({"MTB:MESSAGETEXT": "H\u00e9\"\\", "MTB:SCROLLDELAY": 7, "MTB:FONT": "F", "MTB:ROWDELAY": [1, {"a": 2}]})",
      R"({"CFG:QUAKECFGDIR": "D:\\Q", "CFG:NAMELENGTH": 300, "CFG:MAXLINESPERSCRIPT": -32768, "X": null})",
      R"({"FF:LETTER": "A", "FF:STARTCOL": 2, "FF:ROW4": "X X", "FF:LETTER": true})"};
  // Mostly characters with a meaning in JSON, so the edits tend to break or shift the structure
  // instead of just altering text.
  const std::string alphabet = "{}[]\":,0-19e.\\u tnfXA";
  // A fixed seed gives the same lines in each run. The standard defines this generator's numbers,
  // and taking remainders avoids the distributions, whose results differ between libraries.
  std::mt19937 random(15);
  for (const std::string& seed : seeds) {
    for (int round = 0; round < 400; ++round) {
      std::string line = seed;
      // One to three edits a line; each draws a position and a character, then erases, inserts or
      // replaces.
      for (int edits = 1 + static_cast<int>(random() % 3); edits > 0; --edits) {
        const std::size_t at = random() % line.size();
        const char c = alphabet[random() % alphabet.size()];
        switch (random() % 3) {
          case 0:
            line.erase(at, 1);
            break;
          case 1:
            line.insert(line.begin() + static_cast<std::ptrdiff_t>(at), c);
            break;
          default:
            line[at] = c;
            break;
        }
        // An emptied line would make the next edit take a remainder by zero.
        if (line.empty()) line = "{";
      }
      agreeOn<MessageRecord>(line);
      agreeOn<SetupRecord>(line);
      agreeOn<LetterRecord>(line);
    }
  }
}

}  // namespace
}  // namespace vorka::cli
