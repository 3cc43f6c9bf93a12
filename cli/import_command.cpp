#include "cli/import_command.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "cli/commands.h"
#include "cli/json_lines.h"
#include "data/system_declarations.h"
#include "platform/errors.h"
#include "records/records.h"
#include "tps/tps_file.h"

namespace vorka::cli {
namespace {

int report(const tps::TpsFile& tps, const std::string& file, int code, std::ostream& err) {
  const std::string& name = tps.errorFile().empty() ? file : tps.errorFile();
  err << name << ": " << code << " " << tps.errorText();
  if (!tps.fileErrorText().empty()) err << " (" << tps.fileErrorText() << ")";
  err << "\n";
  return kExitFailure;
}

// Parses every line first, then writes the images as the table of `file`.
template <typename Record>
int importAs(platform::FileSystem& fs, const tps::Declaration& declaration, const std::string& file,
             const std::string& text, std::ostream& out, std::ostream& err) {
  std::vector<Record> records;
  std::string error;
  if (!parseRecordLines(text, &records, &error)) {
    err << "import: " << error << "\n";
    return kExitFailure;
  }
  tps::TpsFile tps(fs, file, declaration);
  if (int code = tps.createForRewrite(); code != kOk) return report(tps, file, code, err);
  for (const Record& record : records) {
    const auto image = record.toBytes();
    std::copy(image.begin(), image.end(), tps.buffer().begin());
    if (int code = tps.add(); code != kOk) {
      report(tps, file, code, err);
      (void)tps.close();  // nothing of the batch was committed; closing leaves the old table
      return kExitFailure;
    }
  }
  if (int code = tps.flush(); code != kOk) {
    report(tps, file, code, err);
    (void)tps.close();
    return kExitFailure;
  }
  const std::string path = tps.resolvedName().path;
  if (int code = tps.close(); code != kOk) return report(tps, file, code, err);
  out << path << ": " << records.size() << " records\n";
  return 0;
}

}  // namespace

int runImport(platform::FileSystem& fs, ImportKind kind, const std::string& file, std::istream& in,
              std::ostream& out, std::ostream& err) {
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    err << "import: standard input could not be read\n";
    return kExitFailure;
  }
  switch (kind) {
    case ImportKind::kMessage:
      return importAs<records::MessageRecord>(fs, data::messageDeclaration(), file, text, out, err);
    case ImportKind::kSetup:
      return importAs<records::SetupRecord>(fs, data::setupDeclaration(), file, text, out, err);
    case ImportKind::kFont:
      break;
  }
  return importAs<records::LetterRecord>(fs, data::fontDeclaration(), file, text, out, err);
}

}  // namespace vorka::cli
