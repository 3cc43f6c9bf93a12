// The setup window.
#include "ui/setup_screen.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <algorithm>

#include "data/script_folders.h"
#include "data/setup_file.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "ui/latin1.h"
#include "ui/notices.h"
#include "ui/quake_ascii_chart_screen.h"
#include "ui/window_memory.h"

namespace vorka::ui {

namespace {
const QString kScriptFolderDialog = QStringLiteral("scriptFolder");  // the folder chooser's memory
}  // namespace
SetupScreen::SetupScreen(QWidget* parent, Prompter& prompter, Storage& storage, records::SetupRecord& cfg)
    : DialogScreen(parent, {.pointSize = 8, .widthUnits = 285, .heightUnits = 132, .statusBar = true}),
      prompter_(prompter),
      storage_(storage),
      cfg_(cfg) {
  setObjectName(QStringLiteral("SETUPSCREEN"));
  setWindowTitle(QStringLiteral("Setup VORKA"));

  workingCopy_.clear();
  bool found = false;
  const data::Outcome read = storage_.readSetupForWindow(&cfg_, &found);
  reportStorage(prompter_, parent, read, QStringLiteral("Setup file not read."),
                QStringLiteral("Setup file"));
  if (found) {
    workingCopy_.QUAKECFGDIR = cfg_.QUAKECFGDIR;
    workingCopy_.NAMELENGTH = cfg_.NAMELENGTH;
    workingCopy_.MESSAGECHAR = cfg_.MESSAGECHAR;
    workingCopy_.MAXLINESPERSCRIPT = cfg_.MAXLINESPERSCRIPT;
    workingCopy_.RESERVED1 = cfg_.RESERVED1;
    workingCopy_.RESERVED2 = cfg_.RESERVED2;
  } else {
    const records::SetupRecord defaults = records::SetupRecord::setupDefaults();
    workingCopy_.QUAKECFGDIR = defaults.QUAKECFGDIR;
    // On this system the default folder is the one a Quake engine reads its scripts from.
    const data::ScriptFolderDefault folder =
        data::defaultScriptFolder(storage_.fileSystem(), platform::homeDirectory());
    if (!folder.folder.empty()) workingCopy_.QUAKECFGDIR = folder.folder;
    if (!folder.folder.empty() && !folder.found) ownFolder_ = folder.folder;
    workingCopy_.NAMELENGTH = defaults.NAMELENGTH;
    workingCopy_.MESSAGECHAR = defaults.MESSAGECHAR;
    workingCopy_.MAXLINESPERSCRIPT = defaults.MAXLINESPERSCRIPT;
    workingCopy_.RESERVED1 = defaults.RESERVED1;
    workingCopy_.RESERVED2 = defaults.RESERVED2;
  }

  addFrame(4, 3, 277, 123, /*raised=*/true);

  directory_ = place(new QLineEdit(this), 99, 9, 173, 10);
  directory_->setObjectName(QStringLiteral("scriptDirectory"));
  directory_->setMaxLength(64);
  directory_->setValidator(new Latin1Validator(directory_));
  addPrompt(QStringLiteral("Quake &Script Directory:"), directory_, 21, 10);
  setStatusText(directory_, QStringLiteral("Enter Script Folder Name"));

  // Below the entry, which keeps its place and width.
  auto* browseButton = place(new QPushButton(QStringLiteral("&Browse\u2026"), this), 227, 21, 45, 12);
  browseButton->setObjectName(QStringLiteral("browseButton"));
  browseButton->setAutoDefault(false);
  setStatusText(browseButton, QStringLiteral("Choose the script folder"));
  connect(browseButton, &QPushButton::clicked, this, &SetupScreen::browse);
  if (!ownFolder_.empty()) {
    folderNote_ =
        addHint(QStringLiteral("No Quake folder was found; the scripts go to the folder above."), 11, 68);
    folderNote_->setObjectName(QStringLiteral("folderNote"));
  }

  nameLength_ = place(new NumberSpinBox(0, 99, this), 99, 23, 24, 10);
  nameLength_->setObjectName(QStringLiteral("nameLength"));
  addPrompt(QStringLiteral("Quake Name &Length:"), nameLength_, 27, 24);
  setStatusText(nameLength_, QStringLiteral("Enter the length of your name in QUAKE"));

  messageChar_ = place(new NumberSpinBox(1, 255, this), 99, 37, 24, 10);
  messageChar_->setObjectName(QStringLiteral("messageChar"));
  addPrompt(QStringLiteral("Message &ASCII Character:"), messageChar_, 11, 37);
  setStatusText(messageChar_, QStringLiteral("Default ASCII character for messages"));

  auto* chart = place(new QPushButton(QStringLiteral("..."), this), 125, 37, 11, 9);
  chart->setObjectName(QStringLiteral("chartButton"));
  chart->setAutoDefault(false);
  connect(chart, &QPushButton::clicked, this, [this] {
    QuakeAsciiChartScreen screen(this);
    screen.exec();
  });

  maxLines_ = place(new NumberSpinBox(5, 10000, this), 99, 51, 34, 10);
  maxLines_->setObjectName(QStringLiteral("maxLines"));
  addPrompt(QStringLiteral("Ma&x Lines Per Script:"), maxLines_, 27, 52);
  setStatusText(maxLines_, QStringLiteral("Maximum number of lines per message script"));

  auto* ok = place(new QPushButton(QStringLiteral("OK"), this), 197, 107, 34, 14);
  ok->setObjectName(QStringLiteral("okButton"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &SetupScreen::confirm);
  auto* cancel = place(new QPushButton(QStringLiteral("Cancel"), this), 235, 107);
  cancel->setObjectName(QStringLiteral("cancelButton"));
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  directory_->setText(textOf(workingCopy_.QUAKECFGDIR));
  nameLength_->bind(workingCopy_.NAMELENGTH);
  messageChar_->bind(workingCopy_.MESSAGECHAR);
  maxLines_->bind(workingCopy_.MAXLINESPERSCRIPT);
  directory_->setFocus();
}

records::FixedText<64> SetupScreen::withTrailingSeparator(const records::FixedText<64>& directory) {
  return data::withTrailingSeparator(directory);
}

void SetupScreen::browse() {
  // The dialog opens at the folder in the entry when it exists, else at the folder chosen last
  // time (this run or an earlier one) when that still exists, else at the home directory.
  std::string start = platform::nativePath(records::clip(bytesFromText(directory_->text())));
  if (start.empty() || !storage_.fileSystem().isDirectory(start)) {
    start = QFile::encodeName(lastDialogFolder(kScriptFolderDialog)).toStdString();
    if (start.empty() || !storage_.fileSystem().isDirectory(start)) start = platform::homeDirectory();
  }
  const QString initial = QFile::decodeName(QByteArray::fromStdString(start));
  const std::optional<QString> chosen =
      prompter_.chooseDirectory(this, QStringLiteral("Quake Script Directory"), initial);
  if (!chosen) return;
  // The folder's bytes as the file system spells them, so that a name outside ASCII reaches the
  // system unchanged, with the system's own separators (Qt's dialogs give "/" on Windows too);
  // the entry shows each byte as one character.
  std::string folder = QFile::encodeName(QDir::toNativeSeparators(*chosen)).toStdString();
  if (folder.empty() || !platform::isPathSeparator(folder.back())) folder += QDir::separator().toLatin1();
  if (folder.size() > data::kMaxScriptFolderLength) {
    // One multi-argument arg(), so that a "%" in the folder's name is not taken for a marker.
    prompter_.warn(this, QStringLiteral("Folder name too long."),
                   QStringLiteral("The folder %1 has %2 characters. A script file name holds at most 64 "
                                  "characters and a script name up to 12, so a script folder may have at "
                                  "most %3.\nMake a short symbolic link to the folder, for example\n"
                                  "ln -s \"%1\" ~/q1\nand choose the link.")
                       .arg(textFromBytes(folder), QString::number(folder.size()),
                            QString::number(data::kMaxScriptFolderLength)));
    return;
  }
  // The trailing slash makes the folder itself the one remembered, not its parent.
  rememberDialogFolder(kScriptFolderDialog, QFile::decodeName(QByteArray::fromStdString(folder)));
  directory_->setText(textFromBytes(folder));
}

void SetupScreen::confirm() {
  workingCopy_.QUAKECFGDIR = bytesFromText(directory_->text());
  workingCopy_.NAMELENGTH = static_cast<std::uint8_t>(nameLength_->result());
  workingCopy_.MESSAGECHAR = static_cast<std::uint8_t>(messageChar_->result());
  workingCopy_.MAXLINESPERSCRIPT = static_cast<std::int16_t>(maxLines_->result());

  // NAMESCRIPT is not part of the working copy: it keeps what the opening read.
  cfg_.QUAKECFGDIR = withTrailingSeparator(workingCopy_.QUAKECFGDIR);
  cfg_.NAMELENGTH = workingCopy_.NAMELENGTH;
  cfg_.MESSAGECHAR = workingCopy_.MESSAGECHAR;
  cfg_.MAXLINESPERSCRIPT = workingCopy_.MAXLINESPERSCRIPT;
  cfg_.RESERVED1 = workingCopy_.RESERVED1;
  cfg_.RESERVED2 = workingCopy_.RESERVED2;

  // The program's own script folder is made when it becomes the setup's; a failure shows when a
  // script is generated into it.
  if (!ownFolder_.empty() && cfg_.QUAKECFGDIR.clipped() == ownFolder_) {
    (void)storage_.fileSystem().createDirectory(ownFolder_);
  }

  const data::Outcome written = storage_.writeSetup(cfg_);
  reportStorage(prompter_, this, written, QStringLiteral("Setup file not saved."),
                QStringLiteral("Setup saved elsewhere."), QStringLiteral("Setup file not completed."),
                QStringLiteral("Setup file saved."));
  accept();
}

}  // namespace vorka::ui
