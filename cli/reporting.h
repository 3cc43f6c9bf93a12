// How vorka-cli tells the user what went wrong: every line on standard error starts with
// "vorka-cli: ", a file system failure names the operating system's reason beside the code and
// its text, and no exception ever leaves a command as an abort.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "tps/tps_file.h"

namespace vorka::cli {

// "<file>: <code> <text>", followed by " (<the operating system's reason>)" when the code came
// from the operating system's last failure ("... 5 Access Denied (Read-only file system)").
std::string describeFailure(const std::string& file, int code);

// The failure of the last operation of `file` as describeFailure gives it, the file named as
// its error state names it (or `name` when that is empty); a corruption adds its file error text.
std::string describeFileError(const tps::TpsFile& file, const std::string& name);

// Passes everything written to `target`, with `prefix` put before the first character of every
// line.
class LinePrefixBuffer final : public std::streambuf {
 public:
  LinePrefixBuffer(std::streambuf* target, std::string prefix);

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  std::streambuf* target_;
  std::string prefix_;
  bool lineStart_ = true;
};

// Runs `command` and returns its exit status. An exception that escapes it is reported to `err`
// as "internal error: <what>" and gives kExitFailure, so that no input ends the program by an
// abort.
int runGuarded(const std::function<int()>& command, std::ostream& err);

}  // namespace vorka::cli
