/*
 * Prints the working messages as tab-separated lines: position, script name, effect label and
 * text. runList reads the whole list first, then writes one line per record, turning each scroll
 * direction into words through effectLabel. Positions count from 1, so the first record prints as
 * 1.
 */
#include "cli/data_commands.h"
#include "cli/working_files.h"

namespace vorka::cli {
namespace {

// The labels of the update form's scroll direction buttons.
std::string effectLabel(std::uint8_t code) {
  switch (code) {
    case 1:
      return "No Scroll";
    case 2:
      return "Right to Left (Continuous)";
    case 3:
      return "Right to Left (Stop when line full)";
    case 4:
      return "Top to Bottom";
    case 5:
      return "Bottom to Top";
    default:
      return "Effect " + std::to_string(code) + " (writes an empty script)";
  }
}

}  // namespace

int runList(platform::FileSystem& fs, std::ostream& out, std::ostream& err) {
  std::vector<records::MessageRecord> list;
  std::string error;
  // The result is checked only after the loop, so records read before a failure are still printed.
  const bool complete = readWorkingMessages(fs, &list, &error, /*missingIsEmpty=*/true);
  for (std::size_t i = 0; i < list.size(); ++i) {
    const records::MessageRecord& m = list[i];
    out << i + 1 << '\t' << terminalText(m.SCRIPTNAME.clipped()) << '\t' << effectLabel(m.SCROLLDIRECTION)
        << '\t' << terminalText(m.MESSAGETEXT.clipped()) << '\n';
  }
  if (!complete) {
    err << error << '\n';
    return kExitFailure;
  }
  return 0;
}

}  // namespace vorka::cli
