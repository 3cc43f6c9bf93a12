#include "cli/table_import.h"

#include <utility>

#include "cli/commands.h"
#include "cli/reporting.h"
#include "data/file_stamp.h"
#include "data/outcome.h"
#include "data/system_declarations.h"
#include "data/table_rewrite.h"
#include "platform/errors.h"
#include "tps/file_name.h"
#include "tps/tps_file.h"

namespace vorka::cli {
namespace {

// The codes that mean the table does not fit the requested declaration, as opposed to a file that
// cannot be opened at all.
bool refusedDeclaration(int code) {
  return code == kInvalidRecordDeclaration || code == kInvalidFieldTypeDescriptor ||
         code == kUnsupportedDataType;
}

// The kind of records the table of `name` holds, when it is one of the program's own.
std::string_view storedKind(platform::FileSystem& fs, std::string_view name) {
  const std::pair<std::string_view, const tps::Declaration*> kinds[] = {
      {"message", &data::messageDeclaration()},
      {"setup", &data::setupDeclaration()},
      {"letter", &data::fontDeclaration()},
  };
  // Tries the declarations in turn; the first one the table opens with names its kind. When none
  // fits, the empty result makes the caller speak of "records of another layout".
  for (const auto& [kind, declaration] : kinds) {
    tps::TpsFile file(fs, name, *declaration);
    if (file.open(tps::kAccessRead | tps::kShareDenyWrite) == kOk) {
      (void)file.close();
      return kind;
    }
  }
  return {};
}

// What the file holds as it stands: the record count of its table (0 for a missing file or
// table). Writes the refusal to `err` and returns false when the import must not go on.
bool lookAtTable(platform::FileSystem& fs, const TableImport& request, std::uint32_t* records,
                 std::ostream& err) {
  *records = 0;
  tps::TpsFile file(fs, request.name, *request.declaration);
  const int code = file.open(tps::kAccessRead | tps::kShareDenyWrite);
  // A missing file is no obstacle: the count stays 0, so even an empty import passes the check for
  // held records.
  if (code == kFileNotFound) return true;
  const std::string& path = file.resolvedName().displayName;
  if (refusedDeclaration(code)) {
    const std::string_view kind = storedKind(fs, request.name);
    err << path << ": the table holds "
        << (kind.empty() ? std::string("records of another layout") : std::string(kind) + " records")
        << ", not " << request.kind << " records (" << data::codeAndText(code) << "); nothing was written\n";
    return false;
  }
  if (code != kOk) {
    err << describeFileError(file, path) << "; nothing was written\n";
    return false;
  }
  // The result is kept until after the close, so the file is closed on failure too.
  const int counted = file.records(records);
  (void)file.close();
  if (counted != kOk) {
    err << describeFileError(file, path) << "; nothing was written\n";
    return false;
  }
  return true;
}

}  // namespace

int importTable(platform::FileSystem& fs, const TableImport& request, data::RecordImages images,
                std::string* path, std::ostream& err) {
  tps::ResolvedName resolved;
  if (int code = tps::resolveFileName(fs, request.name, &resolved); code != kOk) {
    err << describeFailure(std::string(request.name), code) << "; nothing was written\n";
    return kExitFailure;
  }
  data::FileStamp before;
  if (int code = data::readFileStamp(fs, resolved.path, &before); code != kOk) {
    err << describeFailure(resolved.displayName, code) << "; nothing was written\n";
    return kExitFailure;
  }
  std::uint32_t held = 0;
  if (!lookAtTable(fs, request, &held, err)) return kExitFailure;
  if (images.empty() && held > 0 && !request.allowEmpty) {
    err << resolved.displayName << ": the input holds no records and the table holds " << held
        << "; nothing was written (--allow-empty replaces them by an empty table)\n";
    return kExitFailure;
  }
  // The rewrite holds the file from here on: it must still be the file just looked at.
  bool changed = false;
  const auto stillAsSeen = [&]() {
    data::FileStamp now;
    if (data::readFileStamp(fs, *path, &now) == kOk && data::unchangedSince(now, before)) return int{kOk};
    changed = true;
    return int{kAccessDenied};
  };
  bool durable = false;
  bool complete = false;
  const int code = data::rewriteTable(fs, request.name, *request.declaration, images, path, stillAsSeen,
                                      &durable, {}, &complete);
  if (code == kOk) return 0;
  if (changed) {
    err << *path << ": another program changed the file while it was being imported; nothing was written\n";
  } else if (durable) {
    err << describeFailure(*path, code) << "; the " << request.kind
        << (complete ? " records were written, and the file was completed\n"
                     : " records were written, and the file will be completed the next time it is opened\n");
  } else if (before.exists) {
    err << describeFailure(*path, code) << "; nothing was written, the file holds what it held before\n";
  } else {
    // The rewrite's own open made the file; without a commit it holds no table.
    err << describeFailure(*path, code) << "; no records were written, the new file holds none\n";
  }
  return kExitFailure;
}

}  // namespace vorka::cli
