// The setup file SETUP.TPS: read at start-up and by the setup window, written by the setup
// window's OK. The file holds one setup record; only the first record is ever read.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "data/outcome.h"
#include "data/table_file.h"
#include "platform/file_system.h"
#include "records/records.h"

namespace vorka::data {

inline constexpr std::string_view kSetupFileName = "SETUP";  // SETUP.TPS in the working directory

// The script directory as the setup window's OK stores it: `directory` without its trailing
// spaces, followed by a separator unless it already ends in one, cut to the field's 64
// characters; an absolute Linux path ("/...") is written with slashes throughout and ends in
// "/", any other ends in "\". Nothing else of the path is changed ("..", links: the operating
// system follows them).
records::FixedText<64> withTrailingSeparator(const records::FixedText<64>& directory);

// One object lives for the whole run, so that what a read found protects the next write: a setup
// file that exists but cannot be opened (locked, damaged, or declaring its table differently, 47),
// or whose first record cannot be read, is never emptied or overwritten; nor is one that changed
// on disk since it was last read. The write then goes beside it ("SETUP-1.TPS", ...), and the
// outcome reports that name.
class SetupFile {
 public:
  explicit SetupFile(platform::FileSystem& fs, std::string_view name = kSetupFileName);

  // Start-up: *cfg := the first record of the file; without a record *cfg keeps its values
  // (code 0, no notice). A missing file, or one without a setup table, gives kFileNotFound and no
  // notice (the start-up shows "Setup file missing."). Any other failure gives its code and a
  // notice naming the file.
  Outcome read(records::SetupRecord* cfg);
  // The setup window's read: as read(), but a missing file is created first (its table empty);
  // *found tells whether a record was read into *cfg. A file that exists but fails is not created
  // anew: its failure is reported and *found is false.
  Outcome readForWindow(records::SetupRecord* cfg, bool* found);
  // The setup file := exactly one record, `cfg` (or the file beside it, see above).
  Outcome write(const records::SetupRecord& cfg);

 private:
  Outcome readFirst(records::SetupRecord* cfg, bool* found);

  TableFile table_;
};

}  // namespace vorka::data
