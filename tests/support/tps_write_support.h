// TEST-ONLY helpers for the TPS writing tests: record images, reading a whole table back, writing
// one through the file object, and the checker's verdict, all through any FileSystem.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "tps/declaration.h"
#include "tps/record.h"

namespace vorka::tps::testing {

// Message images with distinct texts (and so distinct compression), `first` numbering the text.
std::vector<Bytes> messageImages(int count, int first = 0);
// Letter images of the characters of `letters`, with a glyph in ROW1..ROW4.
std::vector<Bytes> letterImages(const std::string& letters);

// Every data record of the table of `name`, in file order; nullopt when OPEN fails (its code in
// *openCode when given).
std::optional<std::vector<Bytes>> readTable(platform::FileSystem& fs, const std::string& name,
                                            const Declaration& declaration, int* openCode = nullptr);

// The table of `name` := `images` through createForRewrite, ADD per image, FLUSH, CLOSE. Returns
// the first failing code (0 for success).
int rewriteTable(platform::FileSystem& fs, const std::string& name, const Declaration& declaration,
                 const std::vector<Bytes>& images);

// The checker's violations of the file at `path` (closed: cut at its end of data).
std::vector<std::string> violations(platform::FileSystem& fs, const std::string& path, bool closed = true);

}  // namespace vorka::tps::testing
