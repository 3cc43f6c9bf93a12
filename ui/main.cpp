// vorka: the windowed program, working in the current directory.
#include <QApplication>

#include "platform/file_system.h"
#include "ui/file_storage.h"
#include "ui/pictures.h"
#include "ui/prompter.h"
#include "ui/startup.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("VORKA"));
  QApplication::setApplicationVersion(QStringLiteral("1.5"));
  QApplication::setWindowIcon(vorka::ui::programIcon());
  // VORKA.TPS, SETUP.TPS and the font files live in the current directory.
  vorka::ui::FileStorage storage(vorka::platform::systemFileSystem());
  vorka::ui::QtPrompter prompter;
  vorka::ui::runProgram(storage, prompter);
  return 0;
}
