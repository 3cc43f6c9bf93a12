// vorka-cli: the command-line companion of VORKA. This file only parses the command line; the
// commands live in commands.h and data_commands.h.
#include <CLI/CLI.hpp>
#include <clocale>
#include <cstdlib>
#include <iostream>
#include <optional>

#include "cli/check_command.h"
#include "cli/commands.h"
#include "cli/data_commands.h"
#include "cli/dump_command.h"
#include "cli/import_command.h"
#include "cli/input_files.h"
#include "cli/reporting.h"
#include "cli/working_files.h"
#include "platform/file_system.h"
#include "platform/os_errors.h"
#include "platform/terminal.h"
#include "platform/version.h"

namespace {

// The closing part of the help, and a promise to users: the rules it states are enforced by the
// options and checks set up in main, so a change to either must reach both. The doubled backslash
// prints as one, FILE\!TABLE.
constexpr const char* kFooter =
    "A FILE is a TPS file (VORKA.TPS, SETUP.TPS, a font file); a name without an extension gets "
    ".TPS, and FILE\\!TABLE names a table of it.\n"
    "-  stands for standard input where a command reads its input (import, font-import) and for "
    "standard output where it writes one (dump, font-export). A TPS file is never -.\n"
    "-C DIR, --dir DIR (before or after the command): work in DIR as if started there; every file name is "
    "taken relative to it.\n"
    "--allow-empty (import, font-import): let an input without records replace a table that holds "
    "some; without it such an input is refused and the file is left as it was.\n"
    "Exit status: 0 done, 1 the command failed (the message says why), 2 the command line was wrong.";

// The usage error as the user sees it: what was wrong, named by the command it concerns.
std::string usageFailure(const CLI::App* app, const CLI::Error& error) {
  // Without arguments, get_subcommands gives the commands met on the command line, not those
  // declared. An empty list means the error arose before any command was recognised.
  const std::vector<CLI::App*> chosen = app->get_subcommands();
  if (chosen.empty()) {
    // Words the parser could not place. They explain the error better than the library's complaint
    // that a subcommand is required: "vorka-cli lst" gives "unknown subcommand 'lst'".
    const std::vector<std::string> left = app->remaining(false);
    if (!left.empty()) {
      return std::string(left.front().starts_with("-") ? "unknown option '" : "unknown subcommand '") +
             left.front() + "' (see 'vorka-cli --help')\n";
    }
    // Nothing is left over, as when the program is run without arguments, so the library's own
    // text stands.
    return std::string(error.what()) + " (see 'vorka-cli --help')\n";
  }
  // main allows one command per run, so the first one recognised is the one the error concerns,
  // and the hint leads to that command's help.
  const std::string name = chosen.front()->get_name();
  return name + ": " + error.what() + " (see 'vorka-cli " + name + " --help')\n";
}

// A TPS file is read and written in place: it cannot be a stream.
const CLI::Validator kTpsFile(
    [](std::string& name) {
      // For a CLI11 validator a returned text is the refusal and an empty string means accepted.
      // Only the exact stream name is refused here; whether the file exists or can be read is left
      // to the command.
      return name == vorka::cli::kStandardStream
                 ? std::string(
                       "a TPS file is read and written in place; it cannot be - (standard input or output)")
                 : std::string();
    },
    "");

// --text in the program's Latin-1, from the locale's encoding.
const CLI::Validator kLatin1Text(
    [](std::string& text) {
      // Takes effect only when attached with transform(), because check() discards a validator's
      // changes to the value. In a UTF-8 locale a typed "é" arrives as the bytes C3 A9 and leaves
      // as the single byte E9.
      std::string latin1;
      std::string error;
      if (!vorka::cli::latin1FromLocale(text, &latin1, &error)) return error;
      text = latin1;
      return std::string();
    },
    "");

}  // namespace

int main(int argc, char** argv) {
  // Must come before the parse, since kLatin1Text runs during it and reads this setting. Only the
  // character type category is changed, so number formatting stays that of the C locale.
  std::setlocale(LC_CTYPE, "");  // --text is typed in the locale's encoding
  // dump, font-export, import from - and every JSON-lines or script text: the same bytes through
  // a pipe or into a file on every system.
  vorka::platform::useBinaryStandardStreams();
  // Must be declared before err and outlive it, since the stream only borrows the buffer. Commands
  // are handed err rather than std::cerr, which gives each line of a longer message its prefix.
  vorka::cli::LinePrefixBuffer errorLines(std::cerr.rdbuf(), "vorka-cli: ");
  std::ostream err(&errorLines);

  CLI::App app{
      "vorka-cli: turns chat messages into Quake banner scripts. Run it in the program's data directory "
      "(or give -C DIR): it reads SETUP.TPS, VORKA.TPS and the font files there."};
  // Options start with "-" alone, on Windows too: "/GAMES/ID1" is a path, never an option. Set
  // before the commands are added, which take the setting from the program.
  app.allow_windows_style_options(false);
  // The help names the program, not the path it was started by (a full path on Windows).
  app.name("vorka-cli");
  app.set_version_flag("--version", std::string("vorka-cli ") + vorka::kVersion);
  // Exactly one command per run. The dispatch at the end relies on it: preview is reached there
  // without a test of its own.
  app.require_subcommand(1);
  app.footer(kFooter);
  // Used by app.exit for real errors only; --help and --version do not pass through it.
  app.failure_message(usageFailure);

  // One string behind the -C of the program and of every command, so the code after the parse need
  // not know where it was given.
  std::string workDirectory;
  // The directory is checked during the parse, while the program is still in the directory it was
  // started in. File options have no such existence check: their names count from DIR, which is
  // entered only after the parse. The emptied description keeps the help from showing a second DIR
  // beside the type name.
  const auto addDirectory = [&](CLI::App* command) {
    command
        ->add_option("-C,--dir", workDirectory,
                     "Work in DIR as if started there: every file name is taken relative to it")
        ->type_name("DIR")
        ->check(CLI::Validator(CLI::ExistingDirectory).description(""));
  };
  // Before the command too, as make, tar and git take it: "vorka-cli -C DIR list".
  addDirectory(&app);
  // The flag is bound to the caller's variable by reference, so `allow` must live until the parse
  // is over.
  const auto addAllowEmpty = [](CLI::App* command, bool& allow) {
    command->add_flag("--allow-empty", allow,
                      "Let an input without records replace a table that holds some (refused otherwise, "
                      "leaving the file as it was)");
  };

  CLI::App* listCommand =
      app.add_subcommand("list", "Print the messages: position, script name, effect, text");
  addDirectory(listCommand);

  int generatePosition = 0;
  vorka::cli::GenerateArguments generate;
  CLI::App* generateCommand = app.add_subcommand(
      "generate",
      "Write the scripts of message N of VORKA.TPS as \"Generate Message\" does (or of a message "
      "given as JSON lines with --message, --setup and --font)");
  // Two ways to name the message, kept in one group so that a rule can demand one of them: N
  // alone, or the three JSON-lines files together.
  CLI::Option_group* generateWhat = generateCommand->add_option_group("message to generate");
  CLI::Option* generateN =
      generateWhat->add_option("N", generatePosition, "Position of the message in the list (1 = first)")
          ->check(CLI::Range(1, 32767));
  CLI::Option* messageOption = generateWhat->add_option("--message", generate.messageFile,
                                                        "JSON-lines file holding one message record");
  CLI::Option* setupOption =
      generateWhat->add_option("--setup", generate.setupFile, "JSON-lines file holding one setup record");
  CLI::Option* fontOption = generateWhat->add_option("--font", generate.fontFile,
                                                     "JSON-lines file holding one letter record a line");
  // Exclusion works in both directions, so N need not list the three options in turn.
  for (CLI::Option* option : {messageOption, setupOption, fontOption}) option->excludes(generateN);
  // Each of the three needs the other two, so they come all or none: --message with --setup but
  // without --font is refused.
  messageOption->needs(setupOption, fontOption);
  setupOption->needs(messageOption, fontOption);
  fontOption->needs(messageOption, setupOption);
  // At least one option, where 0 means no upper limit. A limit of one would refuse the three
  // files, which count as three options.
  generateWhat->require_option(1, 0);
  addDirectory(generateCommand);

  int previewPosition = 0;
  std::string previewText;
  std::string previewFont;
  bool previewPlain = false;
  vorka::cli::PreviewRequest preview;
  CLI::App* previewCommand =
      app.add_subcommand("preview", "Draw message N of VORKA.TPS, or a text, as its banner in the terminal");
  CLI::Option_group* previewWhat = previewCommand->add_option_group("what to draw");
  CLI::Option* previewN =
      previewWhat->add_option("N", previewPosition, "Position of the message in the list (1 = first)")
          ->check(CLI::Range(1, 32767));
  // Attached with transform so that the Latin-1 form replaces what was typed; previewText
  // therefore holds program bytes after the parse.
  CLI::Option* textOption = previewWhat
                                ->add_option("--text", previewText,
                                             "The text to draw, in the locale's encoding (UTF-8); letters "
                                             "beyond Latin-1 are refused")
                                ->transform(kLatin1Text)
                                ->excludes(previewN);
  // As N and --text exclude each other, at least one means exactly one here.
  previewWhat->require_option(1, 0);
  previewCommand
      ->add_option(
          "--font", previewFont,
          "With --text: the font file to draw with (default DEFFONT.FNT; a JSON-lines file of letter "
          "records works too)")
      ->needs(textOption);
  previewCommand->add_flag("--animate", preview.animate,
                           "Play the frames of the message's effect at their waits (20 waits = 1 second); "
                           "on a terminal each frame is drawn over the one before");
  // needs() looks up "--animate" by name at once, so that flag must already have been added to
  // this command.
  previewCommand
      ->add_flag("--plain", previewPlain,
                 "With --animate: print the frames one after another (always so when standard output "
                 "is not a terminal or NO_COLOR is set)")
      ->needs("--animate");
  addDirectory(previewCommand);

  std::string exportFile;
  // Starts as the standard stream name, so leaving out OUTPUT is the same as giving -.
  std::string exportOutput(vorka::cli::kStandardStream);
  CLI::App* exportCommand =
      app.add_subcommand("font-export", "Print a font file in the readable font text form");
  exportCommand->add_option("FILE", exportFile, "The font file (DEFFONT.FNT: the installed one when missing)")
      ->required()
      ->check(kTpsFile);
  exportCommand->add_option("OUTPUT", exportOutput,
                            "Where to write the text: - (the default) is standard output; a file is "
                            "written whole, only when the font was read");
  addDirectory(exportCommand);

  vorka::cli::FontImportArguments fontImport;
  CLI::App* importFontCommand =
      app.add_subcommand("font-import", "Write a font file from the readable font text form");
  importFontCommand->add_option("TEXT", fontImport.textFile, "The font text file; - reads standard input")
      ->required();
  importFontCommand->add_option("FILE", fontImport.file, "The font file to write")
      ->required()
      ->check(kTpsFile);
  bool importFiglet = false;
  importFontCommand->add_flag(
      "--figlet", importFiglet,
      "TEXT is a FIGlet font (.flf) of at most four rows whose glyphs fit five columns");
  addAllowEmpty(importFontCommand, fontImport.allowEmpty);
  addDirectory(importFontCommand);

  std::string dumpFile;
  std::string dumpOutput(vorka::cli::kStandardStream);
  CLI::App* dumpCommand = app.add_subcommand("dump", "Print the records of a TPS file as JSON lines");
  dumpCommand->add_option("FILE", dumpFile, "The TPS file")->required()->check(kTpsFile);
  dumpCommand->add_option("OUTPUT", dumpOutput,
                          "Where to write the lines: - (the default) is standard output; a file is "
                          "written whole, only when every record was read");
  addDirectory(dumpCommand);

  std::string importKind;
  vorka::cli::ImportArguments import;
  CLI::App* importCommand = app.add_subcommand(
      "import", "Write JSON lines (the form dump prints) as a TPS file's whole table, in one commit");
  // The membership check lets the dispatch treat whatever is neither "message" nor "setup" as a
  // font.
  importCommand->add_option("--kind", importKind, "The kind of records: message, setup or font")
      ->required()
      ->check(CLI::IsMember({"message", "setup", "font"}));
  importCommand
      ->add_option("FILE", import.file,
                   "The TPS file to write; its table is replaced only by one of the same kind")
      ->required()
      ->check(kTpsFile);
  importCommand->add_option("INPUT", import.input, "The JSON lines: - (the default) reads standard input");
  addAllowEmpty(importCommand, import.allowEmpty);
  addDirectory(importCommand);

  std::vector<std::string> checkFiles;
  CLI::App* checkCommand =
      app.add_subcommand("check", "Check TPS files for every structural fault; exit 0 only for sound files");
  // Binding to a vector lets FILE be repeated, and the check is applied to each name.
  checkCommand->add_option("FILE", checkFiles, "The TPS files")->required()->check(kTpsFile);
  addDirectory(checkCommand);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // The library reports --help and --version as exceptions too, with the success code; their
    // text goes to standard output.
    if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(e);
    (void)app.exit(e, std::cout, err);
    // The library's own exit code, which differs by kind of error, is dropped so that every usage
    // error ends with one status.
    return vorka::cli::kExitUsage;
  }

  // Parsing is over, so failures from here on are the command's. The guard turns an escaping
  // exception into a message and kExitFailure.
  return vorka::cli::runGuarded(
      [&]() {
        vorka::platform::FileSystem& fs = vorka::platform::systemFileSystem();
        // Done before the first file operation, because describeFailure adds the operating
        // system's last failure to a message.
        vorka::platform::forgetSystemFailure();
        if (!workDirectory.empty()) {
          // Must precede every command, as they open their files relative to the current
          // directory. A directory that passed the check can still fail here, for instance for
          // lack of permission.
          if (int code = fs.setCurrentDirectory(workDirectory); code != 0) {
            err << vorka::cli::describeFailure(workDirectory, code) << '\n';
            return vorka::cli::kExitFailure;
          }
        }
        if (dumpCommand->parsed()) {
          // The command writes to the stream it is handed, not to std::cout, so the same code
          // serves standard output and a file.
          return vorka::cli::printTo(fs, dumpOutput, std::cout, err, [&](std::ostream& out) {
            return vorka::cli::runDump(fs, dumpFile, out, err);
          });
        }
        if (importCommand->parsed()) {
          import.kind = importKind == "message" ? vorka::cli::ImportKind::kMessage
                        : importKind == "setup" ? vorka::cli::ImportKind::kSetup
                                                : vorka::cli::ImportKind::kFont;
          return vorka::cli::runImport(fs, import, std::cin, std::cout, err);
        }
        if (checkCommand->parsed()) return vorka::cli::runCheck(fs, checkFiles, std::cout, err);
        if (listCommand->parsed()) return vorka::cli::runList(fs, std::cout, err);
        if (exportCommand->parsed()) {
          return vorka::cli::printTo(fs, exportOutput, std::cout, err, [&](std::ostream& out) {
            return vorka::cli::runFontExport(fs, exportFile, out, err);
          });
        }
        if (importFontCommand->parsed()) {
          if (importFiglet) fontImport.source = vorka::cli::FontSource::kFiglet;
          return vorka::cli::runFontImport(fs, fontImport, std::cin, std::cout, err);
        }
        if (generateCommand->parsed()) {
          // Tests whether N was given; otherwise the group's rules ensure that all three files
          // were.
          if (generateN->count() > 0)
            return vorka::cli::runGenerateStored(fs, generatePosition, std::cout, err);
          return vorka::cli::runGenerate(fs, generate, std::cout, err);
        }
        if (previewN->count() > 0) preview.position = previewPosition;
        // count() tells an empty --text "" from no --text at all, which a test of the string could
        // not.
        if (textOption->count() > 0) preview.text = previewText;
        if (!previewFont.empty()) preview.font = previewFont;
        // Cursor movements only where a terminal shows them, and never when the user asked for none.
        const char* noColor = std::getenv("NO_COLOR");
        // All conditions must hold. NO_COLOR=1 prevents redrawing, while an unset or empty
        // NO_COLOR does not; the null test must come first, before the pointer is read.
        preview.redraw = !previewPlain && vorka::platform::standardOutputIsTerminal() &&
                         (noColor == nullptr || *noColor == '\0');
        // Reached only for preview. A new command needs its own branch above the preview lines, or
        // it would end up here.
        return vorka::cli::runPreviewBanner(fs, preview, vorka::cli::sleepWaits, std::cout, err);
      },
      err);
}
