// The font editor's unsaved-changes flag and the ASKTOSAVE decision: whether a command that would
// discard the edited font asks first, and what each answer does. The prompt itself belongs to the
// window, behind SaveChangesPrompt.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace vorka::data {

inline constexpr std::string_view kSaveChangesCaption = "Save Changes";
inline constexpr std::string_view kSaveChangesText =
    "The current font file has not been saved. Save changes?";

enum class SaveAnswer : std::uint8_t { kYes, kNo, kCancel };
enum class PromptIcon : std::uint8_t { kExclamation, kInformation };

// Shows the modal "Save Changes" box (buttons "&Yes", "&No", "Cancel", "&Yes" the default,
// system-modal) with `icon` and returns the answer.
class SaveChangesPrompt {
 public:
  virtual ~SaveChangesPrompt() = default;
  virtual SaveAnswer askToSave(PromptIcon icon) = 0;
};

// The edited font has changes that no save has written: set by every toggled grid cell, cleared
// when the window opens, by a save that succeeded and by a load whose dialog was not cancelled.
class UnsavedChanges {
 public:
  bool isSet() const { return set_; }
  void set() { set_ = true; }
  void clear() { set_ = false; }

 private:
  bool set_ = false;
};

// The commands that may discard the edited font.
enum class FontCommand : std::uint8_t { kLoadFont, kNewFont, kQuit };

// How the save run for a Yes ended (the window's STOREGLYPH and SAVEFONT).
enum class SaveRun : std::uint8_t { kSaved, kCancelled, kFailed };

// Decides whether `command` may go on. It asks when changes are unsaved, and New Font also when
// the font has no file name yet; Load Font and New Font ask with the exclamation icon, Quit with
// the information icon. Yes runs `save`: the command goes on only when it saved; a cancelled save
// dialog or a failed write (which the save reports itself) stops it, so no font is discarded
// unsaved. No goes on without saving; Cancel stops.
[[nodiscard]] bool mayDiscardFont(FontCommand command, const UnsavedChanges& changes, bool fontNameBlank,
                                  SaveChangesPrompt& prompt, const std::function<SaveRun()>& save);

}  // namespace vorka::data
