#include "data/outcome.h"

#include "platform/errors.h"

namespace vorka::data {

std::string codeAndText(int code) {
  return std::to_string(code) + " " + std::string(errorText(code));
}

std::string describeFailure(const std::string& file, int code) {
  return file + ": " + codeAndText(code);
}

}  // namespace vorka::data
