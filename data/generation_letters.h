// The generation letter table (LQ): filled from the generated message's own FONT at the moment
// it is generated, so that each message is drawn with its font and a font saved in the editor
// takes effect at the next generation.
#pragma once

#include <string_view>

#include "data/outcome.h"
#include "platform/file_system.h"
#include "records/letter_table.h"

namespace vorka::data {

// *table := the letter records of the font file `fontName` (a message's FONT, relative to the
// working directory), appended in file order and sorted by LETTER. When the working directory
// holds no file of that name and the name is "DEFFONT.FNT", the installed default font is used.
// A font that cannot be read leaves the table empty (or, read error in the middle, with what was
// read); the outcome tells the code and the file for whoever wants to report it, with no notice:
// generation goes on and draws the missing letters as blanks. A blank name gives an empty table
// and kInvalidFilename.
Outcome loadGenerationLetters(platform::FileSystem& fs, std::string_view fontName,
                              records::LetterTable* table);

}  // namespace vorka::data
