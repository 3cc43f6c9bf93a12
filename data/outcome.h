// The result of one data-file operation as its caller (a window, vorka-cli) needs it: the error
// code, the file concerned and, when the user must be told something, the notice to show; and the
// sentences by which a save of a data file tells the user what became of it.
#pragma once

#include <string>
#include <string_view>

namespace vorka::data {

struct Outcome {
  int code = 0;            // 0, or a code of platform/errors.h
  std::string file;        // the file concerned (full path); may be set on success too
  std::string notice;      // what the user must be told; empty when there is nothing to tell.
                           // A success may carry one (a list saved under another name).
  bool saved = false;      // a save: the new data are in the file, on success and also after a
                           // failure that came once the commit had made them durable
  bool completed = false;  // such a late failure, after which the save's own access completed the
                           // file: nothing is left for its next open to do

  bool ok() const { return code == 0; }
};

// "<code> <text>" (the text of platform/errors.h).
std::string codeAndText(int code);
// "<file>: <code> <text>" for a failed operation (the text of platform/errors.h).
std::string describeFailure(const std::string& file, int code);

// The data files whose saves tell the user what became of them.
enum class SavedFile { messages, setup, font };

// What became of a save. "Late" is a failure that came once the commit had made the new data
// durable: the save's own access after it either completed the file or left it to its next open.
// The "beside" kinds are saves that did not overwrite the file (see saveTable).
enum class SaveResult {
  notSaved,             // the save failed before the new data were durable
  savedLateCompleted,   // saved in place; a late failure, the file completed
  savedLateToComplete,  // saved in place; a late failure, the file left to be completed
  besideNoName,         // not overwritten, and no name beside it was found
  besideNotSaved,       // not overwritten, and the save beside it failed
  besideSaved,          // not overwritten, saved beside it
  besideSavedLateCompleted,
  besideSavedLateToComplete,
};

// What fills a save sentence's placeholders: {file} the file written (or meant to be), {path} the
// file that was not overwritten, {reason} why not, {code} the code of the failure.
struct SaveFacts {
  std::string_view file;
  std::string_view path;
  std::string_view reason;
  int code = 0;
};

// The sentence told after a save of `kind` with the result `result`, its placeholders filled from
// `facts` (the values are inserted as they are, never read as placeholders themselves). A font
// save never goes beside its file: its "beside" sentences are empty.
std::string saveSentence(SavedFile kind, SaveResult result, const SaveFacts& facts);

}  // namespace vorka::data
