// In-memory message, setup and font files.
#include "ui/memory_storage.h"

#include "platform/errors.h"

namespace vorka::ui {

data::Outcome MemoryStorage::loadMessages(std::vector<records::MessageRecord>* list) {
  calls.emplace_back("loadMessages");
  if (whileLoading) whileLoading();
  // Counts the load on either return, success or failure. The destructor runs after the list is
  // filled, so whoever sees the count rise finds the load finished.
  struct Ended {
    std::atomic<int>& count;
    ~Ended() { ++count; }
  } ended{loadsEnded};
  // Done before the failure check, so a load that fails still leaves the list empty and the change
  // flag cleared.
  list->clear();
  changedSinceLoad = false;
  if (loadFailure.code != kOk) return loadFailure;
  if (!messageFile) messageFile.emplace();  // a missing file is created empty
  *list = *messageFile;
  return {};
}

bool MemoryStorage::messagesUnchangedSinceLoad() {
  calls.emplace_back("messagesUnchangedSinceLoad");
  return !changedSinceLoad;
}

data::Outcome MemoryStorage::saveMessages(const std::vector<records::MessageRecord>& list) {
  calls.emplace_back("saveMessages");
  if (saveFailure.code != kOk) return saveFailure;
  messageFile = list;
  return {kOk, {}, saveNotice, false};
}

data::Outcome MemoryStorage::readSetup(records::SetupRecord* cfg) {
  calls.emplace_back("readSetup");
  if (readSetupFailure.code != kOk) return readSetupFailure;
  // A missing file is reported and not created; an existing file without records succeeds and
  // leaves *cfg as the caller set it.
  if (!setupFile) return {kFileNotFound, {}, {}, false};
  if (!setupFile->empty()) *cfg = setupFile->front();
  return {};
}

data::Outcome MemoryStorage::readSetupForWindow(records::SetupRecord* cfg, bool* found) {
  calls.emplace_back("readSetupForWindow");
  *found = false;
  if (readSetupForWindowFailure.code != kOk) return readSetupForWindowFailure;
  // Unlike in readSetup, a missing file is created here without records: the call succeeds with
  // *found false, and a later readSetup no longer gets kFileNotFound.
  if (!setupFile) setupFile.emplace();
  if (!setupFile->empty()) {
    *cfg = setupFile->front();
    *found = true;
  }
  return {};
}

data::Outcome MemoryStorage::writeSetup(const records::SetupRecord& cfg) {
  calls.emplace_back("writeSetup");
  if (writeSetupFailure.code != kOk) return writeSetupFailure;
  // The file then holds this one record, whatever it held before, and both reads take the front
  // one.
  setupFile = std::vector<records::SetupRecord>{cfg};
  return {};
}

data::Outcome MemoryStorage::fillLetterTable(std::string_view fontName, records::LetterTable* table) {
  calls.emplace_back("fillLetterTable");
  table->clear();
  // The name is clipped before the lookup, so fontFiles is searched by the clipped form; an
  // unknown font leaves the table empty.
  const auto font = fontFiles.find(std::string(records::clip(fontName)));
  if (font == fontFiles.end()) return {kFileNotFound, {}, {}, false};
  *table = records::LetterTable(font->second);
  return {};
}

std::vector<std::string> MemoryStorage::fontFileNames() {
  std::vector<std::string> names;
  // The map iterates by key, so the names come out sorted.
  for (const auto& font : fontFiles) names.push_back(font.first);
  return names;
}

generation::GenerationResult MemoryStorage::generate(const records::MessageRecord& message,
                                                     const records::SetupRecord& cfg,
                                                     const records::LetterTable& letters,
                                                     generation::GenerationState& state) {
  calls.emplace_back("generate");
  if (generator) return generator(message, cfg, letters, state);
  generation::GenerationResult refused;
  refused.code = kUnsupportedFileDriverFunction;
  refused.text = "Scripts cannot be written by this storage.";
  return refused;
}

}  // namespace vorka::ui
