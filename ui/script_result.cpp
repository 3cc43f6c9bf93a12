/*
 * Prepares the folder a generated script goes into and words the report shown after a successful
 * run. scriptFolderReady tells whether generation may go ahead, asking the user and creating the
 * folder when it is missing; savedScriptText turns the result into the lines of one text box. Both
 * start from the message's script name, which the first joins to the setup's folder and the second
 * turns into a console command. Neither keeps state between calls.
 */
#include "ui/script_result.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <string>

#include "generation/script_warnings.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "ui/latin1.h"

namespace vorka::ui {
namespace {

// A native path as the system spells its bytes.
QString systemSpelling(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

// The name the console's exec takes: the script name with slashes between its folders.
QString execName(const records::MessageRecord& message) {
  std::string name(message.SCRIPTNAME.clipped());
  // SUB\HI.CFG becomes SUB/HI.CFG; a name without a folder passes unchanged.
  std::replace(name.begin(), name.end(), '\\', '/');
  return textFromBytes(name);
}

}  // namespace

bool scriptFolderReady(Prompter& prompter, QWidget* parent, platform::FileSystem& fs,
                       const records::MessageRecord& message, const records::SetupRecord& cfg) {
  // A refused message is refused by generation itself, before any folder is made for it.
  if (generation::checkSettings(message, cfg) != kOk) return true;
  // The two parts are joined with nothing between them, so the setup's folder must end in a
  // separator. A folder inside the script name counts as part of the path looked for.
  const std::string folder = platform::parentDirectory(platform::nativePath(
      std::string(cfg.QUAKECFGDIR.clipped()) + std::string(message.SCRIPTNAME.clipped())));
  // With no parent folder there is nothing to create, so generation goes ahead.
  if (folder.empty() || fs.isDirectory(folder)) return true;
  const QString shown = systemSpelling(folder);
  const PromptButton answer =
      prompter.ask(parent, {QStringLiteral("Script folder missing."),
                            QStringLiteral("The script folder %1 does not exist.\nCreate it?").arg(shown),
                            PromptIcon::kWarning,
                            {PromptButton::kYes, PromptButton::kNo},
                            PromptButton::kYes});
  if (answer != PromptButton::kYes) return false;
  if (const int rc = fs.createDirectory(folder); rc != kOk) {
    const std::string_view reason = errorText(rc);
    prompter.warn(parent, QStringLiteral("Script folder not created."),
                  QStringLiteral("The script folder %1 could not be created: %2.")
                      .arg(shown, QString::fromUtf8(reason.data(), static_cast<qsizetype>(reason.size()))));
    return false;
  }
  return true;
}

QString savedScriptText(platform::FileSystem& fs, const generation::GenerationResult& result,
                        const records::MessageRecord& message, const records::LetterTable& letters,
                        int fontCode) {
  std::string full;
  // When the full path cannot be worked out, the box shows the file name as the result gives it.
  if (platform::fullPath(fs, result.file, &full) != kOk) full = result.file;
  const QString exec = QStringLiteral("exec ") + execName(message);
  QStringList lines{textFromBytes(result.text), QString(),
                    QStringLiteral("Script file: ") + systemSpelling(full),
                    QStringLiteral("In the Quake console type: ") + exec,
                    QStringLiteral("Or bind it to a key: bind F5 \"%1\"").arg(exec)};

  QStringList warnings;
  if (fontCode != kOk) {
    const std::string_view reason = errorText(fontCode);
    // Both values go into one arg() call, so a "%2" inside the font name is not taken for a
    // marker.
    warnings.append(
        QStringLiteral("The font %1 could not be read (%2): the message is drawn without its font.")
            .arg(textOf(message.FONT),
                 QString::fromUtf8(reason.data(), static_cast<qsizetype>(reason.size()))));
  }
  // An unreadable font is passed on as an empty name, since the line above already reports it.
  for (const std::string& warning : generation::scriptWarnings(
           result, message, letters, fontCode == kOk ? message.FONT.clipped() : std::string_view()))
    warnings.append(textFromBytes(warning));
  if (!warnings.isEmpty()) lines << QString() << warnings;
  return lines.join(QLatin1Char('\n'));
}

}  // namespace vorka::ui
