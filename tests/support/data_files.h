// TEST-ONLY: message, setup and font files built byte for byte from the format's rules (not by
// the writer), for fixtures that do not depend on the program's own writing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "records/records.h"
#include "tests/support/tps_builder.h"
#include "tps/declaration.h"
#include "tps/record.h"

namespace vorka::testing {

template <typename Record>
tps::Bytes recordImage(const Record& record) {
  const auto bytes = record.toBytes();
  return tps::Bytes(bytes.begin(), bytes.end());
}

// The bytes of a file holding one table ("UNNAMED") of `declaration` with the data `images`.
tps::testing::BuiltFile buildDataFile(const tps::Declaration& declaration,
                                      const std::vector<tps::Bytes>& images,
                                      tps::testing::BuildOptions options = {});

// A letter record: LETTER, its four rows and its stored column bounds.
records::LetterRecord glyph(std::string_view letter, std::string_view r1, std::string_view r2,
                            std::string_view r3, std::string_view r4, std::uint8_t start, std::uint8_t end);

std::vector<tps::Bytes> imagesOf(const std::vector<records::MessageRecord>& list);
std::vector<tps::Bytes> imagesOf(const std::vector<records::LetterRecord>& list);

// Writes `file` to `path` through `fs` and forces it and its name to disk, so that it survives a
// simulated power cut; a failure fails the running test.
void putFile(platform::FileSystem& fs, const std::string& path, const tps::Bytes& file);
// The whole content of `path` through `fs` ("" when missing).
tps::Bytes fileBytes(platform::FileSystem& fs, const std::string& path);

}  // namespace vorka::testing
