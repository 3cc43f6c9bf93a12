// What the Quake engine prints when it executes a chain of script files, worked out from the bytes
// of the files alone: the engine's way of reading a script and printing a SAY, as observed on
// darkplaces-server (Debian 0~20180908~beta1-5) running without game data and without a map.
//
// How the engine reads a script file:
// - A command ends at a line feed and also at a carriage return, wherever it stands. So the line
//   end CR LF ends a command and adds an empty one, and the carriage return that an anonymous
//   message puts after the opening quote cuts the SAY there: the SAY prints an empty text, and
//   the display row after it runs as a command of its own. (In the game these scripts were made
//   for, the carriage return stayed inside the text and pushed the player's name off the line.)
// - Outside quotes, ";" ends a command too, so "WAIT;WAIT;WAIT" is three waits. A quotation mark
//   opens or closes a quote; inside a quote a backslash takes the byte after it with it (an
//   escaped quotation mark closes nothing), but a line end still ends the command.
// - Before a command runs, "$$" becomes "$", and a "$" not followed by a console variable's name
//   stays, with the notice "Warning: Could not expand $" printed first.
// - Words are separated by spaces and tabs only; every other byte, control characters included,
//   belongs to a word. The first word names the command; a word that opens with a quotation mark
//   runs to the next one (or to the end), any other word runs through quotation marks to the next
//   blank.
// - "EXEC NAME" prints "execing NAME" and runs the file at once, before what follows it; a file
//   that cannot be found prints "couldn't exec NAME". WAIT ends the frame and prints nothing;
//   with no map loaded a wait costs microseconds, and "+exec FIRST +quit" quits only after the
//   whole chain, waits included.
// - An empty command prints nothing. An unknown command prints nothing in the engine's first four
//   frames (its start-up) and "Unknown command "NAME"" after the fourth WAIT, the name printed
//   like SAY text. This is where the rows cut off an anonymous message's SAY end up: a row of
//   message characters runs as a command named after its first word, and a blank row with its
//   closing quote as the command "" (empty name).
// - A script of 640 KiB or more is refused whole ("Cbuf_InsertText: overflow") and prints nothing;
//   a chain of smaller files is not limited.
//
// How it prints a SAY with no map loaded: "<UNNAMED> " (the server's default host name in angle
// brackets, and a space), then the text: everything after SAY and the blanks that follow it; a
// leading quotation mark is dropped and then one trailing quotation mark, if there is one. So a
// Quake I line without its closing quote prints the same as one with it, spaces inside and at
// the start of the text stay, and an empty row prints nothing after the host name. Every byte of
// the text goes through the engine's character table (printedByte), and then "^^" prints as "^"
// ("^" and a digit would switch colours; message rows never hold digits).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorka::engine {

// The character the engine prints on its standard output for byte `b` of a SAY text:
// 32..126 and 127 as they are; 160..254 as the byte 128 lower (the coloured half of the Quake
// character set prints as its plain half); 255 as "<"; the Quake graphics characters 0..31 and
// 128..159 as the ASCII character nearest to their picture: "#" for the blocks, "." for the
// dots, "[" "]" "<" "=" ">" for the brackets and arrows, "0".."9" for the digits at 18..27 and
// 146..155, a space for 12, 138 and 140, and the tab 9 as a tab. 10 and 13 never reach a SAY
// text (they end the command); the table gives "?" for them and for 0.
char printedByte(unsigned char b);

struct PrintedLine {
  std::string text;   // one line of the engine's output, without its line feed
  std::string where;  // the script and line it comes from, as "HELLO.001 line 12"
};

struct ExpectedRun {
  std::vector<PrintedLine> lines;     // from the "execing" line of the first file on
  std::vector<std::string> filesRun;  // every script executed, in order (as named by EXEC)
  int sayCommands = 0;                // SAY commands executed
};

// Executes `firstScript` from `scriptDir` (a native directory path with its trailing "/") as the
// engine does, following EXEC lines to the files they name, and returns what it prints. A chain
// that runs more than 10000 files is cut there.
ExpectedRun expectedEngineRun(const std::string& scriptDir, const std::string& firstScript);

}  // namespace vorka::engine
