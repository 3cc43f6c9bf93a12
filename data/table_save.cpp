#include "data/table_save.h"

#include <utility>

#include "data/table_rewrite.h"
#include "platform/errors.h"
#include "tps/file_name.h"

namespace vorka::data {
namespace {

// Why the file at `path` must not be overwritten now, or "" when it is as `seen` describes it.
std::string changeSince(platform::FileSystem& fs, const std::string& path,
                        const std::optional<FileStamp>& seen, std::string_view changed) {
  FileStamp now;
  if (int code = readFileStamp(fs, path, &now); code != kOk) {
    return "its state could not be read before saving (" + codeAndText(code) + ")";
  }
  if (seen && unchangedSince(now, *seen)) return "";
  return std::string(changed);
}

// How many names beside the file a save tries when other programs take them first.
constexpr int kBesideAttempts = 8;

}  // namespace

Outcome saveTable(platform::FileSystem& fs, std::string_view name, const tps::Declaration& declaration,
                  std::span<const std::vector<std::uint8_t>> images, const std::string& keepReason,
                  std::string* path, std::optional<FileStamp>* seen, SavedFile kind,
                  std::string_view changed) {
  if (path->empty()) {
    // Never read: the name is resolved here, and only a missing file may be written in place.
    tps::ResolvedName resolved;
    if (int code = tps::resolveFileName(fs, name, &resolved); code != kOk) {
      return {
          code, std::string(name),
          saveSentence(kind, SaveResult::notSaved, {.file = name, .path = "", .reason = "", .code = code})};
    }
    *path = resolved.path;
    *seen = FileStamp{};
  }
  std::string reason = keepReason;
  if (reason.empty()) reason = changeSince(fs, *path, *seen, changed);

  std::string written = *path;
  bool durable = false;
  bool complete = false;
  int code = kOk;
  std::optional<FileStamp> committed;  // the file as the save in place committed it, read while held
  if (reason.empty()) {
    // Until the rewrite holds the file another program may still save it: check again then. The
    // rewrite has written nothing yet, so the file is still as that program left it.
    code = rewriteTable(
        fs, name, declaration, images, &written,
        [&] {
          reason = changeSince(fs, *path, *seen, changed);
          return reason.empty() ? kOk : kAccessDenied;
        },
        &durable,
        [&] {
          FileStamp stamp;
          if (readFileStamp(fs, *path, &stamp) == kOk) committed = std::move(stamp);
        },
        &complete);
  }
  if (!reason.empty()) {
    // nameBeside finds a name that is free now, but another copy of the program saving beside the
    // same file may take it before this rewrite opens it. So the name must still be free once the
    // rewrite holds the file (a file of length 0 is one its own open has just made), and a file
    // that another rewrite holds refuses the open (5) although it exists; either way the next free
    // name is tried, a few times at most.
    for (int attempt = 1;; ++attempt) {
      std::string target;
      std::string besidePath;
      if (int beside = nameBeside(fs, name, &target, &besidePath); beside != kOk) {
        return {beside, *path,
                saveSentence(kind, SaveResult::besideNoName,
                             {.file = "", .path = *path, .reason = reason, .code = beside})};
      }
      bool held = false;
      bool taken = false;
      code = rewriteTable(
          fs, target, declaration, images, &written,
          [&]() -> int {
            held = true;
            FileStamp now;
            if (int read = readFileStamp(fs, besidePath, &now); read != kOk) return read;
            taken = !unchangedSince(now, FileStamp{});
            return taken ? kAccessDenied : kOk;
          },
          &durable, {}, &complete);
      if (!held && code == kAccessDenied && fs.exists(besidePath)) taken = true;
      if (!taken || attempt == kBesideAttempts) break;
    }
  }

  Outcome outcome{code, written, ""};
  outcome.saved = code == kOk || durable;
  outcome.completed = code != kOk && durable && complete;
  const SaveFacts facts{.file = written, .path = *path, .reason = reason, .code = code};
  const bool beside = !reason.empty();
  if (!outcome.saved) {
    outcome.notice = saveSentence(kind, beside ? SaveResult::besideNotSaved : SaveResult::notSaved, facts);
    return outcome;
  }
  // The new table is in the file; a failure after that left at most the file to be completed.
  if (beside) {
    outcome.notice = saveSentence(kind,
                                  code == kOk ? SaveResult::besideSaved
                                  : complete  ? SaveResult::besideSavedLateCompleted
                                              : SaveResult::besideSavedLateToComplete,
                                  facts);
    return outcome;
  }
  if (code != kOk) {
    outcome.notice = saveSentence(
        kind, complete ? SaveResult::savedLateCompleted : SaveResult::savedLateToComplete, facts);
  }
  // The stamp read after the CLOSE is taken only when it is shown to be this save's own (see
  // settleStamp); without a stamp read while the rewrite held the file, *seen keeps the state
  // before the save, which the file no longer has, so the next save goes beside it.
  if (committed) {
    *seen = *committed;
    (void)settleStamp(fs, *path, *committed, &**seen);
  }
  return outcome;
}

int createEmptyTable(platform::FileSystem& fs, std::string_view name, const tps::Declaration& declaration,
                     const FileStamp& before, std::string* path, bool* changed,
                     const WhenCommitted& whenCommitted) {
  *changed = false;
  const int code = rewriteTable(
      fs, name, declaration, {}, path,
      [&]() -> int {
        FileStamp now;
        if (int read = readFileStamp(fs, *path, &now); read != kOk) return read;
        *changed = !unchangedSince(now, before);
        return *changed ? kAccessDenied : kOk;
      },
      nullptr, whenCommitted);
  return *changed ? kOk : code;
}

}  // namespace vorka::data
