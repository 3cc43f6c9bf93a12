#include "data/outcome.h"

#include "platform/errors.h"

namespace vorka::data {

std::string codeAndText(int code) {
  return std::to_string(code) + " " + std::string(errorText(code));
}

std::string describeFailure(const std::string& file, int code) {
  return file + ": " + codeAndText(code);
}

std::string lateFailureClause(std::string_view thatFile, int code, bool complete) {
  if (complete) {
    return "; a write at the end of the save failed (" + codeAndText(code) + "), but " +
           std::string(thatFile) + " was completed.";
  }
  return ", but " + std::string(thatFile) + " could not be completed (" + codeAndText(code) +
         "). It will be completed the next time it is opened.";
}

}  // namespace vorka::data
