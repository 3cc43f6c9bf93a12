/*
 * Reads the whole input, then chooses by kind the record type and the declaration for importAs.
 * That template parses the lines, lets the storable overload for the type check or adjust the
 * records, and passes their images to importTable. The target file is not touched until the entire
 * input has been accepted.
 */
#include "cli/import_command.h"

#include <vector>

#include "cli/commands.h"
#include "cli/json_lines.h"
#include "cli/reporting.h"
#include "cli/table_import.h"
#include "data/message_file.h"
#include "data/setup_file.h"
#include "data/system_declarations.h"
#include "platform/errors.h"
#include "records/records.h"

namespace vorka::cli {
namespace {

// The records as the program itself would store them, or false with *error saying why not.
bool storable(std::vector<records::MessageRecord>& messages, std::string* error) {
  // A list of exactly kMaxMessages passes; one more refuses the whole input instead of cutting it
  // short.
  if (messages.size() <= data::kMaxMessages) return true;
  *error = "the input holds " + std::to_string(messages.size()) +
           " messages; the message list holds at most " + std::to_string(data::kMaxMessages);
  return false;
}
// Never refuses, but edits the records in place, so it must run before their images are made.
bool storable(std::vector<records::SetupRecord>& setups, std::string*) {
  for (records::SetupRecord& setup : setups)
    setup.QUAKECFGDIR = data::withTrailingSeparator(setup.QUAKECFGDIR);
  return true;
}
// Letters need no check beyond parsing; importAs still needs an overload to call for this type.
bool storable(std::vector<records::LetterRecord>&, std::string*) {
  return true;
}

// Parses every line first, then writes the images as the table of the file.
template <typename Record>
int importAs(platform::FileSystem& fs, const tps::Declaration& declaration, const ImportArguments& arguments,
             const std::string& text, std::ostream& out, std::ostream& err) {
  std::vector<Record> records;
  std::string error;
  // storable runs only on fully parsed records, and whichever step refuses has put its reason in
  // `error`.
  if (!parseRecordLines(text, &records, &error) || !storable(records, &error)) {
    err << inputName(arguments.input) << ": " << error << "; nothing was written\n";
    return kExitFailure;
  }
  const auto images = imagesOf(records);
  const TableImport request{arguments.file, &declaration, JsonForm<Record>::kWhat, arguments.allowEmpty};
  std::string path;
  if (importTable(fs, request, images, &path, err) != 0) return kExitFailure;
  out << path << ": " << records.size() << " records\n";
  return 0;
}

}  // namespace

int runImport(platform::FileSystem& fs, const ImportArguments& arguments, std::istream& in, std::ostream& out,
              std::ostream& err) {
  std::string text;
  if (int code = readInput(fs, arguments.input, in, &text); code != kOk) {
    err << describeFailure(inputName(arguments.input), code) << "; nothing was written\n";
    return kExitFailure;
  }
  switch (arguments.kind) {
    case ImportKind::kMessage:
      return importAs<records::MessageRecord>(fs, data::messageDeclaration(), arguments, text, out, err);
    case ImportKind::kSetup:
      return importAs<records::SetupRecord>(fs, data::setupDeclaration(), arguments, text, out, err);
    // Leaves the switch for the return below, so every path returns a value without a default
    // label that would hide a newly added kind from compiler warnings.
    case ImportKind::kFont:
      break;
  }
  return importAs<records::LetterRecord>(fs, data::fontDeclaration(), arguments, text, out, err);
}

}  // namespace vorka::cli
