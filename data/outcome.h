// The result of one data-file operation as its caller (a window, vorka-cli) needs it: the error
// code, the file concerned and, when the user must be told something, the notice to show.
#pragma once

#include <string>
#include <string_view>

namespace vorka::data {

struct Outcome {
  int code = 0;        // 0, or a code of platform/errors.h
  std::string file;    // the file concerned (full path); may be set on success too
  std::string notice;  // what the user must be told; empty when there is nothing to tell.
                       // A success may carry one (a list saved under another name).
  bool saved = false;  // a save: the new data are in the file, on success and also after a
                       // failure that came once the commit had made them durable

  bool ok() const { return code == 0; }
};

// "<code> <text>" (the text of platform/errors.h).
std::string codeAndText(int code);
// "<file>: <code> <text>" for a failed operation (the text of platform/errors.h).
std::string describeFailure(const std::string& file, int code);
// What follows "... saved to <file>" after a save whose commit made the new data durable and then
// failed with `code`: the file is `thatFile` ("the file", "that file"), and `complete` says
// whether the save's own access after the failure completed it or its next open will.
std::string lateFailureClause(std::string_view thatFile, int code, bool complete);

}  // namespace vorka::data
