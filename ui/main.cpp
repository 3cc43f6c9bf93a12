// vorka: the windowed program, working in the current directory.
#include <QApplication>

#include "platform/file_system.h"
#include "ui/pictures.h"
#include "ui/prompter.h"
#include "ui/session_storage.h"
#include "ui/startup.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("VORKA"));
  QApplication::setApplicationVersion(QStringLiteral("1.5"));
  QApplication::setWindowIcon(vorka::ui::programIcon());
  // Until the message, setup and font files are read and written, the program keeps its messages
  // and its setup in memory for the length of one run; scripts are written for real.
  vorka::ui::SessionStorage storage(vorka::platform::systemFileSystem());
  vorka::ui::QtPrompter prompter;
  vorka::ui::runProgram(storage, prompter);
  return 0;
}
