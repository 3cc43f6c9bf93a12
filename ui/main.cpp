// vorka: the windowed program, working in the current directory.
#include <QApplication>
#include <system_error>
#include <thread>

#ifdef VORKA_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include "platform/file_system.h"
#include "ui/file_storage.h"
#include "ui/pictures.h"
#include "ui/prompter.h"
#include "ui/startup.h"

int main(int argc, char** argv) {
#ifdef VORKA_FONTCONFIG
  // Reading the system's font configuration is most of what the first window's text costs (some
  // ten milliseconds of files to parse). It is read on a thread of its own while Qt connects to
  // the display, which needs no fonts, and is complete before the first font is asked for, so
  // Qt's font database finds it loaded instead of loading it a second time.
  std::thread fontConfiguration;
  try {
    fontConfiguration = std::thread([] { FcInit(); });
  } catch (const std::system_error&) {
    // No thread to be had: Qt reads the configuration itself when the first font is asked for.
  }
#endif
  QApplication app(argc, argv);
#ifdef VORKA_FONTCONFIG
  if (fontConfiguration.joinable()) fontConfiguration.join();
#endif
  QApplication::setApplicationName(QStringLiteral("VORKA"));
  QApplication::setApplicationVersion(QStringLiteral("1.5"));
  QApplication::setWindowIcon(vorka::ui::programIcon());
  // VORKA.TPS, SETUP.TPS and the font files live in the current directory.
  vorka::ui::FileStorage storage(vorka::platform::systemFileSystem());
  vorka::ui::QtPrompter prompter;
  vorka::ui::runProgram(storage, prompter);
  return 0;
}
