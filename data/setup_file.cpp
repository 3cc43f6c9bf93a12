#include "data/setup_file.h"

#include <algorithm>
#include <utility>

#include "data/system_declarations.h"
#include "data/table_read.h"
#include "data/table_save.h"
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

SetupFile::SetupFile(platform::FileSystem& fs, std::string_view name) : fs_(fs), name_(name) {}

Outcome SetupFile::readFirst(SetupRecord* cfg, bool* found) {
  *found = false;
  keepReason_.clear();
  seen_.reset();
  // The file before the read opens it (what a read that finds no setup table saw), and as the
  // read left it.
  LoadStamps stamps(fs_, name_);
  const TableRead read = readTable(
      fs_, name_, setupDeclaration(),
      [cfg](std::span<const std::uint8_t> image) {
        *cfg = SetupRecord::fromBytes(image.first<SetupRecord::kSize>());
      },
      1, [&](const std::string& path) { stamps.readHeld(path); });
  path_ = read.file;
  *found = read.records == 1;
  // Only the first record counts: what follows it is never read, and the next write keeps one.
  Outcome outcome{*found ? kOk : read.code, read.file, ""};
  if (read.end == ReadEnd::kNotOpened && read.code != kFileNotFound) {
    keepReason_ = "it could not be opened (" + codeAndText(read.code) + ")";
    outcome.notice = "The setup file " + path_ + " could not be opened (" + codeAndText(read.code) +
                     "). It is kept as it is: the setup will be saved beside it under a new name.";
  } else if (read.end == ReadEnd::kBrokenOff && !*found) {
    keepReason_ = "its setup record could not be read (" + codeAndText(read.code) + ")";
    outcome.notice = "The setup record of " + path_ + " could not be read (" + codeAndText(read.code) +
                     "). The file is kept as it is: the setup will be saved beside it under a new name.";
  }
  if (keepReason_.empty()) {
    // A stamp read after the CLOSE alone could already show another program's save (see
    // settleStamp); a file without a setup table was never held, and counts as it was before.
    FileStamp stamp = stamps.before;
    int code = stamps.beforeCode;
    if (read.end != ReadEnd::kNotOpened) {
      code = stamps.held ? settleStamp(fs_, path_, *stamps.held, &stamp) : stamps.heldCode;
    }
    if (code == kOk) {
      seen_ = std::move(stamp);
    } else {
      keepReason_ = "its state could not be read (" + codeAndText(code) + ")";
    }
  }
  return outcome;
}

Outcome SetupFile::read(SetupRecord* cfg) {
  bool found = false;
  return readFirst(cfg, &found);
}

Outcome SetupFile::readForWindow(SetupRecord* cfg, bool* found) {
  Outcome outcome = readFirst(cfg, found);
  if (outcome.code != kFileNotFound || !seen_) return outcome;
  // *seen_ is the file as the read found it, without a setup table. When another program saved
  // its setup since, the creation writes nothing and the read below finds that setup.
  bool changed = false;
  const int code = createEmptyTable(fs_, name_, setupDeclaration(), *seen_, &path_, &changed, {});
  if (code != kOk) {
    return {code, path_, "The setup file " + path_ + " could not be created (" + codeAndText(code) + ")."};
  }
  return readFirst(cfg, found);
}

Outcome SetupFile::write(const SetupRecord& cfg) {
  const SetupRecord::Bytes bytes = cfg.toBytes();
  const std::vector<std::vector<std::uint8_t>> images{std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
  return saveTable(fs_, name_, setupDeclaration(), images, keepReason_, &path_, &seen_, SavedFile::setup,
                   "another program changed it after it was read");
}

}  // namespace vorka::data
