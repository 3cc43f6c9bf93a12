// vorka-cli: the command-line companion of VORKA. This file only parses the command line; the
// commands live in commands.h and data_commands.h.
#include <CLI/CLI.hpp>
#include <iostream>
#include <optional>

#include "cli/check_command.h"
#include "cli/commands.h"
#include "cli/data_commands.h"
#include "cli/dump_command.h"
#include "cli/import_command.h"
#include "platform/file_system.h"
#include "platform/version.h"

int main(int argc, char** argv) {
  CLI::App app{
      "vorka-cli: turns chat messages into Quake banner scripts. Run it in the program's data directory: it "
      "reads SETUP.TPS, VORKA.TPS and the font files there."};
  app.set_version_flag("--version", std::string("vorka-cli ") + vorka::kVersion);
  app.require_subcommand(1);

  CLI::App* listCommand =
      app.add_subcommand("list", "Print the messages: position, script name, effect, text");

  int generatePosition = 0;
  vorka::cli::GenerateArguments generate;
  CLI::App* generateCommand = app.add_subcommand(
      "generate",
      "Write the scripts of message N of VORKA.TPS as \"Generate Message\" does (or of a message "
      "given as JSON lines with --message, --setup and --font)");
  CLI::Option* generateN =
      generateCommand->add_option("N", generatePosition, "Position of the message in the list (1 = first)")
          ->check(CLI::Range(1, 32767));
  CLI::Option* messageOption = generateCommand->add_option("--message", generate.messageFile,
                                                           "JSON-lines file holding one message record");
  CLI::Option* setupOption =
      generateCommand->add_option("--setup", generate.setupFile, "JSON-lines file holding one setup record");
  CLI::Option* fontOption = generateCommand->add_option("--font", generate.fontFile,
                                                        "JSON-lines file holding one letter record a line");
  for (CLI::Option* option : {messageOption, setupOption, fontOption}) option->excludes(generateN);
  messageOption->needs(setupOption, fontOption);
  setupOption->needs(messageOption, fontOption);
  fontOption->needs(messageOption, setupOption);

  int previewPosition = 0;
  std::string previewText;
  std::string previewFont;
  bool previewPlain = false;
  vorka::cli::PreviewRequest preview;
  CLI::App* previewCommand =
      app.add_subcommand("preview", "Draw message N of VORKA.TPS, or a text, as its banner in the terminal");
  CLI::Option* previewN =
      previewCommand->add_option("N", previewPosition, "Position of the message in the list (1 = first)")
          ->check(CLI::Range(1, 32767));
  CLI::Option* textOption =
      previewCommand->add_option("--text", previewText, "The text to draw")->excludes(previewN);
  previewCommand
      ->add_option(
          "--font", previewFont,
          "With --text: the font file to draw with (default DEFFONT.FNT; a JSON-lines file of letter "
          "records works too)")
      ->needs(textOption);
  previewCommand->add_flag("--animate", preview.animate,
                           "Play the frames of the message's effect at their waits (20 waits = 1 second)");
  previewCommand->add_flag("--plain", previewPlain, "With --animate: print the frames one after another")
      ->needs("--animate");

  std::string exportFile;
  CLI::App* exportCommand =
      app.add_subcommand("font-export", "Print a font file in the readable font text form");
  exportCommand->add_option("FILE", exportFile, "The font file (DEFFONT.FNT: the installed one when missing)")
      ->required();

  std::string importText;
  std::string importFile;
  CLI::App* importFontCommand =
      app.add_subcommand("font-import", "Write a font file from the readable font text form");
  importFontCommand->add_option("TEXT", importText, "The font text file")->required();
  importFontCommand->add_option("FILE", importFile, "The font file to write")->required();
  bool importFiglet = false;
  importFontCommand->add_flag(
      "--figlet", importFiglet,
      "TEXT is a FIGlet font (.flf) of at most four rows whose glyphs fit five columns");

  std::string dumpFile;
  CLI::App* dumpCommand = app.add_subcommand("dump", "Print the records of a TPS file as JSON lines");
  dumpCommand->add_option("FILE", dumpFile, "The TPS file")->required();

  std::string importKind;
  std::string importTarget;
  CLI::App* importCommand = app.add_subcommand(
      "import", "Write JSON lines from standard input (the form dump prints) as a TPS file's whole table");
  importCommand->add_option("--kind", importKind, "The kind of records: message, setup or font")
      ->required()
      ->check(CLI::IsMember({"message", "setup", "font"}));
  importCommand->add_option("FILE", importTarget, "The TPS file to write")->required();

  std::vector<std::string> checkFiles;
  CLI::App* checkCommand =
      app.add_subcommand("check", "Check TPS files for every structural fault; exit 0 only for sound files");
  checkCommand->add_option("FILE", checkFiles, "The TPS files")->required();

  CLI11_PARSE(app, argc, argv);

  vorka::platform::FileSystem& fs = vorka::platform::systemFileSystem();
  if (dumpCommand->parsed()) return vorka::cli::runDump(fs, dumpFile, std::cout, std::cerr);
  if (importCommand->parsed()) {
    const vorka::cli::ImportKind kind = importKind == "message" ? vorka::cli::ImportKind::kMessage
                                        : importKind == "setup" ? vorka::cli::ImportKind::kSetup
                                                                : vorka::cli::ImportKind::kFont;
    return vorka::cli::runImport(fs, kind, importTarget, std::cin, std::cout, std::cerr);
  }
  if (checkCommand->parsed()) return vorka::cli::runCheck(fs, checkFiles, std::cout, std::cerr);
  if (listCommand->parsed()) return vorka::cli::runList(fs, std::cout, std::cerr);
  if (exportCommand->parsed()) return vorka::cli::runFontExport(fs, exportFile, std::cout, std::cerr);
  if (importFontCommand->parsed()) {
    return vorka::cli::runFontImport(
        fs, importText, importFile, std::cout, std::cerr,
        importFiglet ? vorka::cli::FontSource::kFiglet : vorka::cli::FontSource::kFontText);
  }
  if (generateCommand->parsed()) {
    if (generateN->count() > 0)
      return vorka::cli::runGenerateStored(fs, generatePosition, std::cout, std::cerr);
    if (messageOption->count() == 0) {
      std::cerr << "generate: give the position N of a message, or --message, --setup and --font\n";
      return vorka::cli::kExitFailure;
    }
    return vorka::cli::runGenerate(fs, generate, std::cout, std::cerr);
  }
  if (previewN->count() == 0 && textOption->count() == 0) {
    std::cerr << "preview: give the position N of a message, or --text\n";
    return vorka::cli::kExitFailure;
  }
  if (previewN->count() > 0) preview.position = previewPosition;
  if (textOption->count() > 0) preview.text = previewText;
  if (!previewFont.empty()) preview.font = previewFont;
  preview.redraw = !previewPlain;
  return vorka::cli::runPreviewBanner(fs, preview, vorka::cli::sleepWaits, std::cout, std::cerr);
}
