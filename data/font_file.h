// Font files as the font editor and the tools use them: the font file name and the rule that
// makes it from a chosen path, READFONTFILE into the editor letter table, and WRITEFONTFILE.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/editor_letter_table.h"
#include "data/outcome.h"
#include "data/table_read.h"
#include "platform/file_system.h"
#include "records/fixed_text.h"
#include "records/records.h"

namespace vorka::data {

// The one name of the font file every font operation uses; a path, relative or absolute.
using FontFileName = records::FixedText<65>;

// The font name rule for a path chosen in the save dialog: the part before the first "." of the
// path's last component (directories such as "~/.local" hold dots too) followed by ".FNT".
// "/fonts/BIG.TXT" gives "/fonts/BIG.FNT", "/my.dir/BIG" gives "/my.dir/BIG.FNT"; "\" separates
// components like "/". A result that does not fit the 65 characters of the font file name is
// refused with kInvalidFilename and *refusal says so; the name is then unchanged (it is never
// cut to name a different file).
[[nodiscard]] int applyFontNameRule(std::string_view chosenPath, FontFileName* name, std::string* refusal);

// Every letter record of the font file `name`, in file order (no sorting), into *letters.
TableRead readFontRecords(platform::FileSystem& fs, std::string_view name,
                          std::vector<records::LetterRecord>* letters);

// How a READFONTFILE ended, for the window that runs it.
enum class FontLoad : std::uint8_t {
  kLoaded,   // the whole file was read
  kPartial,  // a read failed in the middle: the entries read so far stay, the name is blanked
  kFailed,   // the file could not be opened: the table is empty, the name blanked, and the load
             // counts as cancelled (the unsaved-changes flag keeps its value)
};

// READFONTFILE: the table := the records of the font file `*name`, appended in file order and
// then sorted by LETTER; bounds are taken as stored. A failed open or read is reported (code,
// file, notice) and blanks *name, so that a later save asks for a name instead of overwriting a
// font that merely failed to load.
Outcome readFontFile(platform::FileSystem& fs, FontFileName* name, EditorLetterTable* table, FontLoad* how);

// WRITEFONTFILE: the font file `name` := every entry of `table` in table order, however many.
// A failure is reported (code, file, notice). *durable (may be null) := whether the new font is in
// the file: always on success, and on a failure that came after the commit had made it durable
// (the notice then says it was saved, and whether the save completed the file or its next open
// will). Without it the caller keeps the unsaved-changes flag set. REQUIRES: name is not blank.
Outcome writeFontFile(platform::FileSystem& fs, const FontFileName& name, const EditorLetterTable& table,
                      bool* durable = nullptr);
// The same for a list of letter records in their order (vorka-cli font-import); *durable and
// *complete as for rewriteTable.
[[nodiscard]] int writeFontRecords(platform::FileSystem& fs, std::string_view name,
                                   const std::vector<records::LetterRecord>& letters, std::string* file,
                                   bool* durable = nullptr, bool* complete = nullptr);

}  // namespace vorka::data
