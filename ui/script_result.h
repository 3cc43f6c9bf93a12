// What the message table says around a generation: it offers to create a missing script folder
// before, and after a successful run it tells where the script went, how to run it in the game
// and what the game will make of it.
#pragma once

#include <QString>
#include <QWidget>

#include "generation/generate.h"
#include "platform/file_system.h"
#include "records/letter_table.h"
#include "records/records.h"
#include "ui/prompter.h"

namespace vorka::ui {

// When the folder that the first script of `message` goes into does not exist, says so and
// offers to create it. True when generation may go ahead: the folder exists, or was created.
bool scriptFolderReady(Prompter& prompter, QWidget* parent, platform::FileSystem& fs,
                       const records::MessageRecord& message, const records::SetupRecord& cfg);

// The text of the box of a successful `result`: the result's own text, then on lines of their
// own the first script's full path, the console command that runs it and a bind line, then the
// warnings: a font that could not be read (`fontCode`, 0 when it was) or lacks glyphs for the
// message, and scripts too large for the game.
QString savedScriptText(platform::FileSystem& fs, const generation::GenerationResult& result,
                        const records::MessageRecord& message, const records::LetterTable& letters,
                        int fontCode);

}  // namespace vorka::ui
