// The one way the windows ask the user something outside their own layouts: message boxes and
// the open and save file dialogs. Windows never call QMessageBox or QFileDialog themselves, so a
// test answers every question through a scripted implementation.
#pragma once

#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

namespace vorka::ui {

enum class PromptIcon { kWarning, kInformation };
enum class PromptButton { kOk, kYes, kNo, kCancel };

struct MessageBoxRequest {
  QString caption;
  QString text;
  PromptIcon icon = PromptIcon::kWarning;
  std::vector<PromptButton> buttons{PromptButton::kOk};
  PromptButton defaultButton = PromptButton::kOk;
};

struct FileDialogRequest {
  QString title;
  QString filterName;     // "Font"
  QString filterPattern;  // "*.FNT", matched in any letter case
  QString initialName;
  // Save dialogs: the extension given to a name typed without one ("FNT"), so that the dialog
  // asks before replacing the file that will really be written. Empty: none.
  QString defaultSuffix;
};

class Prompter {
 public:
  virtual ~Prompter() = default;

  // Shows a modal box over `parent` (may be null) and returns the button the user pressed;
  // Escape or closing the box gives Cancel when the box has one, else its default button.
  virtual PromptButton ask(QWidget* parent, const MessageBoxRequest& request) = 0;
  // An open dialog that accepts only an existing file; nullopt when cancelled.
  virtual std::optional<QString> openFile(QWidget* parent, const FileDialogRequest& request) = 0;
  // A save dialog that confirms before replacing a file; nullopt when cancelled.
  virtual std::optional<QString> saveFile(QWidget* parent, const FileDialogRequest& request) = 0;
  // A directory dialog titled `title` that opens at `initialDirectory` and accepts only an
  // existing directory; nullopt when cancelled.
  virtual std::optional<QString> chooseDirectory(QWidget* parent, const QString& title,
                                                 const QString& initialDirectory) = 0;

  // A box with the warning icon and one OK button.
  void warn(QWidget* parent, const QString& caption, const QString& text) {
    (void)ask(parent, {caption, text, PromptIcon::kWarning, {PromptButton::kOk}, PromptButton::kOk});
  }
  // A box with the information icon and one OK button.
  void inform(QWidget* parent, const QString& caption, const QString& text) {
    (void)ask(parent, {caption, text, PromptIcon::kInformation, {PromptButton::kOk}, PromptButton::kOk});
  }
};

// The Qt dialogs.
class QtPrompter : public Prompter {
 public:
  PromptButton ask(QWidget* parent, const MessageBoxRequest& request) override;
  std::optional<QString> openFile(QWidget* parent, const FileDialogRequest& request) override;
  std::optional<QString> saveFile(QWidget* parent, const FileDialogRequest& request) override;
  std::optional<QString> chooseDirectory(QWidget* parent, const QString& title,
                                         const QString& initialDirectory) override;
};

}  // namespace vorka::ui
