/*
 * Makes record images and moves whole tables through a TpsFile, so that a test can write a table,
 * read it back and compare the two. readTable and rewriteTable each open their own file object and
 * close it after a complete pass, and violations runs the checker on the result. The images follow
 * the message and font layouts by byte number.
 */
#include "tests/support/tps_write_support.h"

#include <algorithm>

#include "platform/errors.h"
#include "tests/support/tps_tables.h"
#include "tps/checker.h"
#include "tps/tps_file.h"

namespace vorka::tps::testing {

std::vector<Bytes> messageImages(int count, int first) {
  std::vector<Bytes> images;
  for (int i = first; i < first + count; ++i) {
    Bytes image = textImage(286, "MESSAGE " + std::to_string(i) + " GG ALL");
    const std::string script = "MSG" + std::to_string(i % 1000) + ".CFG";
    // The longest name, such as MSG999.CFG, has 10 characters and so fits the 12 bytes of
    // SCRIPTNAME at 255 to 266.
    std::copy(script.begin(), script.end(), image.begin() + 255);
    image[267] = static_cast<std::uint8_t>(1 + i % 5);
    image[272] = static_cast<std::uint8_t>(i % 256);
    image[285] = static_cast<std::uint8_t>(i % 2);
    images.push_back(image);
  }
  return images;
}

std::vector<Bytes> letterImages(const std::string& letters) {
  std::vector<Bytes> images;
  for (std::size_t i = 0; i < letters.size(); ++i) {
    Bytes image = textImage(23, std::string(1, letters[i]) + "  X   X X X X XXXXX");
    // Overwrites the two spaces after the letter with STARTCOL and ENDCOL; the glyph starts at
    // byte 3.
    image[1] = 1;
    image[2] = static_cast<std::uint8_t>(1 + i % 5);
    images.push_back(image);
  }
  return images;
}

std::optional<std::vector<Bytes>> readTable(platform::FileSystem& fs, const std::string& name,
                                            const Declaration& declaration, int* openCode) {
  TpsFile file(fs, name, declaration);
  const int code = file.open();
  if (openCode) *openCode = code;
  if (code != kOk) return std::nullopt;
  std::vector<Bytes> out;
  if (file.set() != kOk) return std::nullopt;
  int rc;
  while ((rc = file.next()) == kOk) out.emplace_back(file.buffer().begin(), file.buffer().end());
  const int closed = file.close();
  // The loop ends on whatever code is not kOk, so only kRecordNotAvailable counts as the normal
  // end. Another code or a failed close discards the records read, so a partial table is never
  // returned.
  if (rc != kRecordNotAvailable || closed != kOk) return std::nullopt;
  return out;
}

int rewriteTable(platform::FileSystem& fs, const std::string& name, const Declaration& declaration,
                 const std::vector<Bytes>& images) {
  TpsFile file(fs, name, declaration);
  if (int code = file.createForRewrite(); code != kOk) return code;
  for (const Bytes& image : images) {
    // ADD stores what is in the buffer, so an image must have exactly the record length: a shorter
    // one would leave bytes of its predecessor behind.
    std::copy(image.begin(), image.end(), file.buffer().begin());
    if (int code = file.add(); code != kOk) {
      (void)file.close();
      // Returns the code of the failed ADD; the result of the close is dropped so that it cannot
      // mask the cause.
      return code;
    }
  }
  if (int code = file.flush(); code != kOk) {
    (void)file.close();
    return code;
  }
  return file.close();
}

std::vector<std::string> violations(platform::FileSystem& fs, const std::string& path, bool closed) {
  std::vector<std::string> out;
  CheckOptions options;
  options.closed = closed;
  // A check that could not run becomes a line of its own, so an empty list means that it ran and
  // found nothing.
  if (int code = checkPath(fs, path, options, &out); code != kOk)
    out.push_back("check failed: " + std::to_string(code));
  return out;
}

}  // namespace vorka::tps::testing
