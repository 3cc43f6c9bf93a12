// The message and setup files, the fonts and the scripts on a real file system.
#include "ui/file_storage.h"

#include <QDir>

#include "data/generation_letters.h"
#include "generation/generate.h"
#include "platform/errors.h"

namespace vorka::ui {
// Both data files work on the one `fs` and live as long as this object, so a save goes through the
// same MessageFile or SetupFile that did the load.
FileStorage::FileStorage(platform::FileSystem& fs) : fs_(fs), messageFile_(fs), setupFile_(fs) {}

data::Outcome FileStorage::loadMessages(std::vector<records::MessageRecord>* list) {
  return messageFile_.load(list);
}

data::Outcome FileStorage::saveMessages(const std::vector<records::MessageRecord>& list) {
  return messageFile_.save(list);
}

data::Outcome FileStorage::readSetup(records::SetupRecord* cfg) {
  return setupFile_.read(cfg);
}

data::Outcome FileStorage::readSetupForWindow(records::SetupRecord* cfg, bool* found) {
  return setupFile_.readForWindow(cfg, found);
}

data::Outcome FileStorage::writeSetup(const records::SetupRecord& cfg) {
  return setupFile_.write(cfg);
}

// No table is kept here; each call goes back to the data layer for the named font.
data::Outcome FileStorage::fillLetterTable(std::string_view fontName, records::LetterTable* table) {
  return data::loadGenerationLetters(fs_, fontName, table);
}

// Asks fs_ for its current directory, then lists that directory with QDir. The result holds bare
// file names without a path.
std::vector<std::string> FileStorage::fontFileNames() {
  std::string directory;
  // A directory that cannot be determined gives an empty list, which the caller cannot tell from a
  // directory without fonts.
  if (fs_.currentDirectory(&directory) != kOk) return {};
  // QDir matches name filters without regard to case unless told otherwise, so block.fnt is listed
  // as well as BLOCK.FNT.
  const QStringList names =
      QDir(QString::fromLocal8Bit(directory))
          .entryList({QStringLiteral("*.FNT")}, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
  std::vector<std::string> fonts;
  for (const QString& name : names) fonts.push_back(name.toLocal8Bit().toStdString());
  return fonts;
}

generation::GenerationResult FileStorage::generate(const records::MessageRecord& message,
                                                   const records::SetupRecord& cfg,
                                                   const records::LetterTable& letters,
                                                   generation::GenerationState& state) {
  return generation::generateMessageScript(fs_, message, cfg, letters, state);
}

}  // namespace vorka::ui
