// vorka: the windowed program, working in the current directory.
#include <QApplication>

#include "ui/memory_storage.h"
#include "ui/pictures.h"
#include "ui/prompter.h"
#include "ui/startup.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("VORKA"));
  QApplication::setApplicationVersion(QStringLiteral("1.5"));
  QApplication::setWindowIcon(vorka::ui::programIcon());
  // Until the message, setup and font files are read and written, the program keeps its data in
  // memory for the length of one run.
  vorka::ui::MemoryStorage storage;
  vorka::ui::QtPrompter prompter;
  vorka::ui::runProgram(storage, prompter);
  return 0;
}
