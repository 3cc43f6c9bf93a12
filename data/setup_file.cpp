#include "data/setup_file.h"

#include <algorithm>
#include <utility>

#include "data/system_declarations.h"
#include "data/table_read.h"
#include "platform/errors.h"

namespace vorka::data {
namespace {

using records::SetupRecord;

}  // namespace

records::FixedText<64> withTrailingSeparator(const records::FixedText<64>& directory) {
  const std::string_view clipped = directory.clipped();
  if (!clipped.empty() && clipped.front() == '/') {
    std::string unixStyle(clipped);
    std::replace(unixStyle.begin(), unixStyle.end(), '\\', '/');
    if (unixStyle.back() != '/') unixStyle += '/';
    return records::FixedText<64>(unixStyle);
  }
  // A forward slash separates directories as well: "C:/Q/ID1/" already ends in one.
  if (!clipped.empty() && (clipped.back() == '\\' || clipped.back() == '/')) return directory;
  return records::FixedText<64>(std::string(clipped) + '\\');
}

SetupFile::SetupFile(platform::FileSystem& fs, std::string_view name)
    : table_(fs, name, setupDeclaration(), SavedFile::setup, "another program changed it after it was read") {
}

Outcome SetupFile::readFirst(SetupRecord* cfg, bool* found) {
  const TableRead read = table_.read(
      [cfg](std::span<const std::uint8_t> image) {
        *cfg = SetupRecord::fromBytes(image.first<SetupRecord::kSize>());
      },
      1);
  const std::string& path = table_.path();
  *found = read.records == 1;
  // Only the first record counts: what follows it is never read, and the next write keeps one.
  Outcome outcome{*found ? kOk : read.code, read.file, ""};
  if (read.end == ReadEnd::kNotOpened && read.code != kFileNotFound) {
    table_.keep("it could not be opened (" + codeAndText(read.code) + ")");
    outcome.notice = "The setup file " + path + " could not be opened (" + codeAndText(read.code) +
                     "). It is kept as it is: the setup will be saved beside it under a new name.";
  } else if (read.end == ReadEnd::kBrokenOff && !*found) {
    table_.keep("its setup record could not be read (" + codeAndText(read.code) + ")");
    outcome.notice = "The setup record of " + path + " could not be read (" + codeAndText(read.code) +
                     "). The file is kept as it is: the setup will be saved beside it under a new name.";
  }
  table_.settle();
  return outcome;
}

Outcome SetupFile::read(SetupRecord* cfg) {
  bool found = false;
  return readFirst(cfg, &found);
}

Outcome SetupFile::readForWindow(SetupRecord* cfg, bool* found) {
  Outcome outcome = readFirst(cfg, found);
  if (outcome.code != kFileNotFound || table_.kept()) return outcome;
  // The read found the file without a setup table. When another program saved its setup since,
  // the creation writes nothing and the read below finds that setup.
  bool changed = false;
  if (const int code = table_.createEmpty(&changed); code != kOk) {
    return {code, table_.path(),
            "The setup file " + table_.path() + " could not be created (" + codeAndText(code) + ")."};
  }
  return readFirst(cfg, found);
}

Outcome SetupFile::write(const SetupRecord& cfg) {
  const SetupRecord::Bytes bytes = cfg.toBytes();
  const std::vector<std::vector<std::uint8_t>> images{std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
  return table_.save(images);
}

}  // namespace vorka::data
