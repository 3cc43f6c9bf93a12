/*
 * Resolves each named file, runs the structural checker on it and folds all outcomes into one exit
 * status; a failing file is reported and the loop moves on to the next.
 */
#include "cli/check_command.h"

#include "cli/commands.h"
#include "cli/reporting.h"
#include "platform/errors.h"
#include "tps/checker.h"
#include "tps/file_name.h"

namespace vorka::cli {

int runCheck(platform::FileSystem& fs, const std::vector<std::string>& files, std::ostream& out,
             std::ostream& err) {
  bool sound = true;
  for (const std::string& file : files) {
    tps::ResolvedName resolved;
    int code = tps::resolveFileName(fs, file, &resolved);
    std::vector<std::string> violations;
    if (code == kOk) code = tps::checkPath(fs, resolved.path, tps::CheckOptions{}, &violations);
    // Falls back to the name as given when resolution left no path, so that a failure line still
    // names its file.
    const std::string& name = resolved.path.empty() ? file : resolved.path;
    if (code != kOk) {
      err << describeFailure(name, code) << "\n";
      sound = false;
      continue;
    }
    for (const std::string& violation : violations) out << name << ": " << violation << "\n";
    if (!violations.empty()) sound = false;
  }
  return sound ? 0 : kExitFailure;
}

}  // namespace vorka::cli
