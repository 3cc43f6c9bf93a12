/*
 * Runs a table of commands, font states and scripted answers through mayDiscardFont and compares
 * three results for each row. A fake prompt records the icon it is asked with and returns the
 * row's answer, while a callback stands in for the save, notes that it ran and returns the row's
 * outcome. Every row starts with new objects, so none depends on an earlier one.
 */
#include "data/unsaved_changes.h"

#include <gtest/gtest.h>

#include <optional>

namespace vorka::data {
namespace {

class ScriptedPrompt : public SaveChangesPrompt {
 public:
  explicit ScriptedPrompt(SaveAnswer answer) : answer_(answer) {}
  SaveAnswer askToSave(PromptIcon icon) override {
    asked = icon;
    return answer_;
  }
  // Empty until askToSave runs, so a match with an empty value proves that no question was put.
  std::optional<PromptIcon> asked;

 private:
  SaveAnswer answer_;
};

TEST(MayDiscardFont, AsksWhenChangesAreUnsavedAndGoesOnOnlyWhenSafe) {
  using enum FontCommand;
  using enum SaveAnswer;
  using enum SaveRun;
  const std::optional<PromptIcon> none;
  // Rows with `saves` false expect the callback not to run, so their `save` value is a mere
  // filler, as kSaved is in the kNewFont row answered kNo.
  const struct {
    FontCommand command;
    bool unsaved;
    bool nameBlank;
    SaveAnswer answer;
    SaveRun save;
    std::optional<PromptIcon> asked;
    bool saves;
    bool goesOn;
  } cases[] = {
      {kQuit, false, true, kYes, kSaved, none, false, true},
      {kLoadFont, false, true, kYes, kSaved, none, false, true},
      {kNewFont, false, true, kNo, kSaved, PromptIcon::kExclamation, false, true},  // blank name asks
      {kNewFont, false, false, kYes, kSaved, none, false, true},
      {kQuit, true, false, kYes, kSaved, PromptIcon::kInformation, true, true},
      {kQuit, true, false, kYes, kCancelled, PromptIcon::kInformation, true, false},
      {kQuit, true, false, kYes, kFailed, PromptIcon::kInformation, true, false},  // the font is kept
      {kQuit, true, false, kNo, kSaved, PromptIcon::kInformation, false, true},
      {kQuit, true, false, kCancel, kSaved, PromptIcon::kInformation, false, false},
      {kLoadFont, true, false, kCancel, kSaved, PromptIcon::kExclamation, false, false},
      {kLoadFont, true, false, kYes, kFailed, PromptIcon::kExclamation, true, false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    UnsavedChanges changes;
    if (c.unsaved) changes.set();
    ScriptedPrompt prompt(c.answer);
    bool saved = false;
    const bool goesOn = mayDiscardFont(c.command, changes, c.nameBlank, prompt, [&] {
      saved = true;
      return c.save;
    });
    EXPECT_EQ(prompt.asked, c.asked) << "case " << i;
    EXPECT_EQ(saved, c.saves) << "case " << i;
    EXPECT_EQ(goesOn, c.goesOn) << "case " << i;
  }
}

}  // namespace
}  // namespace vorka::data
