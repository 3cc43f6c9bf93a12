// Saving a data file's table without destroying what the program did not see: the choice between
// the file itself and a name beside it, and the notices that tell the user which one was written.
// The message list and the setup share it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/file_stamp.h"
#include "data/outcome.h"
#include "data/table_rewrite.h"
#include "platform/file_system.h"
#include "tps/declaration.h"

namespace vorka::data {

// The table of the file `name` := `images`, in place or, when that would destroy what was not
// seen, beside it (nameBeside) under a name the outcome reports. It goes beside when `keepReason`
// is not empty (why the last read forbade overwriting), or when the file is not as *seen describes
// it (the reason is then `changed`): checked before the save and again once the rewrite holds the file, so
// that another program cannot save it in between. *path is the file's full path; when empty it is resolved
// here and *seen becomes the stamp of a missing file. After a save in place *seen := the file as the save
// left it, when the stamp read after the save is shown to be that (see settleStamp); otherwise it
// keeps a state the file no longer has, so that the next save goes beside. A name beside the file
// is taken only when it is still free once the rewrite holds it; when another program has taken it
// meanwhile the next name is tried. A failure is reported in the notice; a failure after the new
// table was durable is reported as such, with its code; the notices are the save sentences of
// `kind` (saveSentence).
Outcome saveTable(platform::FileSystem& fs, std::string_view name, const tps::Declaration& declaration,
                  std::span<const std::vector<std::uint8_t>> images, const std::string& keepReason,
                  std::string* path, std::optional<FileStamp>* seen, SavedFile kind,
                  std::string_view changed);

// The table of the file `name` made anew and empty, as a first run does when a load found no such
// table (the file is made when missing; its other tables are kept), but only when the file is
// still as `before` (read before the load opened it) describes it once the rewrite holds it: when
// another program has saved it meanwhile nothing is written, *changed := true and 0 is returned.
// *path := the file's full path; `whenCommitted` as for rewriteTable. Otherwise returns 0 or the
// code of the failed step.
[[nodiscard]] int createEmptyTable(platform::FileSystem& fs, std::string_view name,
                                   const tps::Declaration& declaration, const FileStamp& before,
                                   std::string* path, bool* changed, const WhenCommitted& whenCommitted);

}  // namespace vorka::data
