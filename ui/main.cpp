// vorka: the windowed program, working in the current directory.
#include <QApplication>
#include <QCommandLineParser>
#include <QStandardPaths>
#include <cstdio>
#include <system_error>
#include <thread>

#ifdef VORKA_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include "platform/file_system.h"
#include "platform/version.h"
#include "ui/file_storage.h"
#include "ui/pictures.h"
#include "ui/prompter.h"
#include "ui/startup.h"
#include "ui/window_memory.h"

int main(int argc, char** argv) {
  QApplication::setApplicationName(QStringLiteral("VORKA"));
  QApplication::setApplicationVersion(QString::fromLatin1(vorka::kVersion));
  // --help and --version, answered before anything else starts; the program takes no other
  // options (its data live in the current directory). Qt's own options (-platform, -style, ...)
  // are left to QApplication.
  {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Turns chat messages into Quake banner scripts. Works in the current directory: it keeps "
        "VORKA.TPS, SETUP.TPS and the font files there."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    parser.parse(arguments);
    if (parser.isSet(helpOption) || parser.isSet(QStringLiteral("help-all"))) {
      // Without an application object Qt cannot know the program's name yet.
      std::fputs(
          qPrintable(parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("vorka"))),
          stdout);
      return 0;
    }
    if (parser.isSet(versionOption)) parser.showVersion();
  }
#ifdef VORKA_FONTCONFIG
  // Reading the system's font configuration is most of what the first window's text costs (some
  // ten milliseconds of files to parse). It is read on a thread of its own while Qt connects to
  // the display, which needs no fonts, and is complete before the first font is asked for, so
  // Qt's font database finds it loaded instead of loading it a second time.
  std::jthread fontConfiguration;  // joined below, or on the way out if Qt throws first
  try {
    fontConfiguration = std::jthread([] { FcInit(); });
  } catch (const std::system_error&) {
    // No thread to be had: Qt reads the configuration itself when the first font is asked for.
  }
#endif
  QApplication app(argc, argv);
#ifdef VORKA_FONTCONFIG
  if (fontConfiguration.joinable()) fontConfiguration.join();
#endif
  QApplication::setWindowIcon(vorka::ui::programIcon());
  // Window places and the font dialogs' folder, kept for the user between runs.
  vorka::ui::setWindowMemoryFile(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                                 QStringLiteral("/vorka/windows.conf"));
  // VORKA.TPS, SETUP.TPS and the font files live in the current directory.
  vorka::ui::FileStorage storage(vorka::platform::systemFileSystem());
  vorka::ui::QtPrompter prompter;
  vorka::ui::runProgram(storage, prompter);
  return 0;
}
