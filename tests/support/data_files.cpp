/*
 * Turns records into complete data files and moves such files through a FileSystem. The images
 * from imagesOf go into buildDataFile, which wraps them as table records and lays out the file;
 * putFile then stores its bytes durably, and fileBytes reads them back for comparison.
 */
#include "tests/support/data_files.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/errors.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tps_tables.h"

namespace vorka::testing {

records::LetterRecord glyph(std::string_view letter, std::string_view r1, std::string_view r2,
                            std::string_view r3, std::string_view r4, std::uint8_t start, std::uint8_t end) {
  records::LetterRecord g;
  g.LETTER = letter;
  g.ROW1 = r1;
  g.ROW2 = r2;
  g.ROW3 = r3;
  g.ROW4 = r4;
  g.STARTCOL = start;
  g.ENDCOL = end;
  return g;
}

tps::testing::BuiltFile buildDataFile(const tps::Declaration& declaration,
                                      const std::vector<tps::Bytes>& images,
                                      tps::testing::BuildOptions options) {
  // Replaces whatever lastNumber the caller passed, so that the header agrees with the images.
  // `options` is a copy, and the caller's own stays as it was.
  options.lastNumber = tps::testing::lastNumberOf(images);
  return tps::testing::buildFile(tps::testing::tableRecords(declaration, images), options);
}

std::vector<tps::Bytes> imagesOf(const std::vector<records::MessageRecord>& list) {
  std::vector<tps::Bytes> images;
  for (const auto& r : list) images.push_back(recordImage(r));
  return images;
}

std::vector<tps::Bytes> imagesOf(const std::vector<records::LetterRecord>& list) {
  std::vector<tps::Bytes> images;
  for (const auto& r : list) images.push_back(recordImage(r));
  return images;
}

void putFile(platform::FileSystem& fs, const std::string& path, const tps::Bytes& file) {
  std::unique_ptr<platform::File> out;
  const platform::OpenMode mode{platform::Access::kReadWrite, platform::Sharing::kDenyWrite,
                                platform::Disposition::kCreateOrTruncate};
  // A failed ASSERT leaves only this function; the calling test runs on unless it checks for the
  // failure itself.
  ASSERT_EQ(fs.open(path, mode, &out), kOk) << path;
  std::size_t done = 0;
  ASSERT_EQ(out->write(0, file.data(), file.size(), &done), kOk) << path;
  ASSERT_EQ(done, file.size()) << path;
  ASSERT_EQ(out->sync(), kOk) << path;
  const std::size_t slash = path.find_last_of('/');
  // The file's name lives in its parent directory, which needs its own sync: "/a/b" syncs "/a",
  // while "/b" and "b" sync "/".
  ASSERT_EQ(fs.syncDirectory(slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash)), kOk)
      << path;
}

tps::Bytes fileBytes(platform::FileSystem& fs, const std::string& path) {
  std::string bytes;
  // An open or read failure also gives an empty result without failing the test, so a caller can't
  // tell it from an empty file.
  if (!fs.exists(path) || readFile(fs, path, &bytes) != kOk) return {};
  return tps::Bytes(bytes.begin(), bytes.end());
}

}  // namespace vorka::testing
