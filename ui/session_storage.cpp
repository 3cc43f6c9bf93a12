// Storage for one run of the program.
#include "ui/session_storage.h"

#include "data/generation_letters.h"
#include "generation/generate.h"

namespace vorka::ui {

SessionStorage::SessionStorage(platform::FileSystem& fs) : fs_(fs) {
  // The lambda refers to the caller's file system, not to this object, so that file system must
  // outlive the generator.
  generator = [&fs](const records::MessageRecord& message, const records::SetupRecord& cfg,
                    const records::LetterTable& letters, generation::GenerationState& state) {
    return generation::generateMessageScript(fs, message, cfg, letters, state);
  };
}

StorageResult SessionStorage::fillLetterTable(std::string_view fontName, records::LetterTable* table) {
  // The call is noted before the font is read, so a failed read is listed too.
  calls.emplace_back("fillLetterTable");
  const data::Outcome loaded = data::loadGenerationLetters(fs_, fontName, table);
  return {loaded.code, loaded.notice};
}

}  // namespace vorka::ui
