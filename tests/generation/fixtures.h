// Small fixtures for the generation tests: glyphs and a script output that records its lines.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "generation/script_writer.h"
#include "platform/errors.h"
#include "records/fixed_string.h"
#include "records/records.h"

namespace vorka::generation::testing {

inline records::LetterRecord glyph(char letter, int start, int end, std::string_view r1, std::string_view r2,
                                   std::string_view r3, std::string_view r4) {
  records::LetterRecord g;
  g.LETTER = std::string_view(&letter, 1);
  g.STARTCOL = static_cast<std::uint8_t>(start);
  g.ENDCOL = static_cast<std::uint8_t>(end);
  g.ROW1 = r1;
  g.ROW2 = r2;
  g.ROW3 = r3;
  g.ROW4 = r4;
  return g;
}

// Keeps every script as its clipped lines, in order.
class RecordingOutput : public ScriptOutput {
 public:
  struct Script {
    std::string name;
    std::vector<std::string> lines;
  };
  int begin(const std::string& fileName) override {
    scripts.push_back({fileName, {}});
    return kOk;
  }
  int append(std::string_view record) override {
    EXPECT_EQ(record.size(), 1024u);
    scripts.back().lines.emplace_back(records::clip(record));
    return kOk;
  }
  int end() override { return kOk; }

  std::vector<Script> scripts;
};

}  // namespace vorka::generation::testing
