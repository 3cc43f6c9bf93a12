// vorka-cli: the command-line companion of VORKA. This file only parses the command line; the
// commands live in commands.h.
#include <CLI/CLI.hpp>
#include <iostream>

#include "cli/commands.h"
#include "cli/dump_command.h"
#include "platform/file_system.h"

int main(int argc, char** argv) {
  CLI::App app{"vorka-cli: turns chat messages into Quake banner scripts"};
  app.require_subcommand(1);

  vorka::cli::GenerateArguments generate;
  CLI::App* generateCommand = app.add_subcommand("generate", "Write the scripts of a message");
  generateCommand->add_option("--message", generate.messageFile, "JSON-lines file holding one message record")
      ->required();
  generateCommand->add_option("--setup", generate.setupFile, "JSON-lines file holding one setup record")
      ->required();
  generateCommand->add_option("--font", generate.fontFile, "JSON-lines file holding one letter record a line")
      ->required();

  std::string previewText;
  std::string previewFont;
  CLI::App* previewCommand = app.add_subcommand("preview", "Draw a text as a banner in the terminal");
  previewCommand->add_option("--text", previewText, "The text to draw")->required();
  previewCommand->add_option("--font", previewFont, "JSON-lines file holding one letter record a line")
      ->required();

  std::string dumpFile;
  CLI::App* dumpCommand = app.add_subcommand("dump", "Print the records of a TPS file as JSON lines");
  dumpCommand->add_option("FILE", dumpFile, "The TPS file")->required();

  CLI11_PARSE(app, argc, argv);

  vorka::platform::FileSystem& fs = vorka::platform::systemFileSystem();
  if (dumpCommand->parsed()) return vorka::cli::runDump(fs, dumpFile, std::cout, std::cerr);
  if (generateCommand->parsed()) return vorka::cli::runGenerate(fs, generate, std::cout, std::cerr);
  return vorka::cli::runPreview(fs, previewText, previewFont, std::cout, std::cerr);
}
