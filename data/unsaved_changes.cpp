/*
 * Reduces the unsaved flag, the user's answer and the save's result to one go-or-stop value; the
 * flag is only read here, so clearing it is left to other code.
 */
#include "data/unsaved_changes.h"

namespace vorka::data {

bool mayDiscardFont(FontCommand command, const UnsavedChanges& changes, bool fontNameBlank,
                    SaveChangesPrompt& prompt, const std::function<SaveRun()>& save) {
  const bool ask = changes.isSet() || (command == FontCommand::kNewFont && fontNameBlank);
  if (!ask) return true;
  const PromptIcon icon = command == FontCommand::kQuit ? PromptIcon::kInformation : PromptIcon::kExclamation;
  switch (prompt.askToSave(icon)) {
    case SaveAnswer::kYes:
      return save() == SaveRun::kSaved;
    case SaveAnswer::kNo:
      return true;
    case SaveAnswer::kCancel:
      return false;
  }
  // Reached only when the prompt returns a value outside the three enumerators; the command then
  // stops, as for Cancel.
  return false;
}

}  // namespace vorka::data
