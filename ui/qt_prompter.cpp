// Message boxes and file dialogs through Qt.
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "ui/prompter.h"

namespace vorka::ui {
namespace {

QMessageBox::StandardButton standardButton(PromptButton button) {
  switch (button) {
    case PromptButton::kOk:
      return QMessageBox::Ok;
    case PromptButton::kYes:
      return QMessageBox::Yes;
    case PromptButton::kNo:
      return QMessageBox::No;
    case PromptButton::kCancel:
      return QMessageBox::Cancel;
  }
  // Reached only by a value outside the four enumerators, for which the compiler still needs a
  // return.
  return QMessageBox::Ok;
}

// Builds the form Qt parses, with the pattern in parentheses: "Font" and "*.FNT" give "Font
// (*.FNT)".
QString filterOf(const FileDialogRequest& request) {
  return request.filterName + QStringLiteral(" (") + request.filterPattern + QStringLiteral(")");
}

// Qt's own dialog, whose filters match names in any letter case ("*.FNT" lists "big.fnt" too);
// a platform dialog may match them by case on Linux.
void prepare(QFileDialog& dialog) {
  // Qt wants this option set before the dialog's other properties, so callers run prepare() right
  // after constructing the dialog.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
}

}  // namespace

// Turns each requested button into a Qt standard button, runs the box, then maps the clicked one
// back by walking the same list. The default button must be among request.buttons, because Qt
// ignores a default or escape button the box does not contain.
PromptButton QtPrompter::ask(QWidget* parent, const MessageBoxRequest& request) {
  QMessageBox box(request.icon == PromptIcon::kWarning ? QMessageBox::Warning : QMessageBox::Information,
                  request.caption, request.text, QMessageBox::NoButton, parent);
  // Blocks input to the program's other windows while the box is open, even when parent is null.
  box.setWindowModality(Qt::ApplicationModal);
  bool hasCancel = false;
  for (const PromptButton button : request.buttons) {
    QPushButton* pushButton = box.addButton(standardButton(button));
    // The system's own mnemonics for the answers of a question.
    if (button == PromptButton::kYes) pushButton->setText(QStringLiteral("&Yes"));
    if (button == PromptButton::kNo) pushButton->setText(QStringLiteral("&No"));
    if (button == PromptButton::kCancel) hasCancel = true;
  }
  box.setDefaultButton(standardButton(request.defaultButton));
  // Yes, No and Cancel give Cancel on Escape; Yes and No with default No give No.
  box.setEscapeButton(standardButton(hasCancel ? PromptButton::kCancel : request.defaultButton));
  box.exec();
  for (const PromptButton button : request.buttons) {
    if (box.clickedButton() == box.button(standardButton(button))) return button;
  }
  // Used when the clicked button matches none of the requested ones; the answer is the same as for
  // Escape.
  return hasCancel ? PromptButton::kCancel : request.defaultButton;
}

std::optional<QString> QtPrompter::openFile(QWidget* parent, const FileDialogRequest& request) {
  QFileDialog dialog(parent, request.title, request.initialName, filterOf(request));
  prepare(dialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  // An accepted dialog with no selection counts as cancelled, which also keeps front() below from
  // reading an empty list.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front();
}

std::optional<QString> QtPrompter::saveFile(QWidget* parent, const FileDialogRequest& request) {
  QFileDialog dialog(parent, request.title, request.initialName, filterOf(request));
  prepare(dialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // With "FNT", a typed "big" becomes "big.FNT", while a name that already contains a dot, such as
  // "big.txt", stays as typed.
  if (!request.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.defaultSuffix);
  // QFileDialog asks before replacing an existing file unless told otherwise.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front();
}

std::optional<QString> QtPrompter::chooseDirectory(QWidget* parent, const QString& title,
                                                   const QString& initialDirectory) {
  QFileDialog dialog(parent, title, initialDirectory);
  // There is no name filter here, so only this half of prepare() is needed.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::Directory);
  // Takes effect only together with the Directory file mode.
  dialog.setOption(QFileDialog::ShowDirsOnly);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front();
}

}  // namespace vorka::ui
