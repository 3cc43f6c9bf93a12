// A Prompter for tests: records every question it is asked (into a shared event log too, so
// that the order of boxes and windows can be checked) and answers from a script, or with the
// box's default button once the script is used up.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "ui/prompter.h"

namespace vorka::ui::testing {

class ScriptedPrompter : public Prompter {
 public:
  std::vector<MessageBoxRequest> asked;
  std::vector<FileDialogRequest> fileDialogs;
  // The directory dialogs' titles and initial directories.
  std::vector<std::pair<QString, QString>> directoryDialogs;
  std::deque<PromptButton> answers;
  // The answers of the file and directory dialogs, in the order they are opened.
  std::deque<std::optional<QString>> fileAnswers;
  // When set, every box appends "box:" + its caption here.
  QStringList* log = nullptr;

  PromptButton ask(QWidget* parent, const MessageBoxRequest& request) override;
  std::optional<QString> openFile(QWidget* parent, const FileDialogRequest& request) override;
  std::optional<QString> saveFile(QWidget* parent, const FileDialogRequest& request) override;
  std::optional<QString> chooseDirectory(QWidget* parent, const QString& title,
                                         const QString& initialDirectory) override;

  QStringList captions() const;

 private:
  std::optional<QString> nextFileAnswer();
};

}  // namespace vorka::ui::testing
