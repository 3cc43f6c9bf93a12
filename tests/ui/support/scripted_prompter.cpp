// The scripted prompter.
#include "scripted_prompter.h"

namespace vorka::ui::testing {

// The request is stored before an answer is chosen, so the default-button path is recorded too.
PromptButton ScriptedPrompter::ask(QWidget* /*parent*/, const MessageBoxRequest& request) {
  asked.push_back(request);
  if (log) log->append(QStringLiteral("box:") + request.caption);
  if (answers.empty()) return request.defaultButton;
  const PromptButton answer = answers.front();
  answers.pop_front();
  return answer;
}

std::optional<QString> ScriptedPrompter::openFile(QWidget* /*parent*/, const FileDialogRequest& request) {
  fileDialogs.push_back(request);
  return nextFileAnswer();
}

// Goes through openFile, so save requests land in fileDialogs as well, in one sequence with the
// open requests.
std::optional<QString> ScriptedPrompter::saveFile(QWidget* parent, const FileDialogRequest& request) {
  return openFile(parent, request);
}

std::optional<QString> ScriptedPrompter::chooseDirectory(QWidget* /*parent*/, const QString& title,
                                                         const QString& initialDirectory) {
  directoryDialogs.emplace_back(title, initialDirectory);
  return nextFileAnswer();
}

// Open, save and directory dialogs draw on this one queue. An empty queue gives nullopt, the same
// result as a scripted nullopt entry.
std::optional<QString> ScriptedPrompter::nextFileAnswer() {
  if (fileAnswers.empty()) return std::nullopt;
  std::optional<QString> answer = fileAnswers.front();
  fileAnswers.pop_front();
  return answer;
}

// Built afresh from asked, so it covers message boxes and leaves out file and directory dialogs.
QStringList ScriptedPrompter::captions() const {
  QStringList result;
  for (const MessageBoxRequest& request : asked) result.append(request.caption);
  return result;
}

}  // namespace vorka::ui::testing
