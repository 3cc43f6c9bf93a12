/*
 * Shared error reporting for the commands. The describe functions turn a file and code into a
 * sentence, LinePrefixBuffer puts a prefix before each line on its way to another buffer, and
 * runGuarded turns exceptions into a message and a failure status.
 */
#include "cli/reporting.h"

#include <exception>
#include <utility>

#include "cli/commands.h"
#include "data/outcome.h"
#include "platform/os_errors.h"

namespace vorka::cli {

std::string describeFailure(const std::string& file, int code) {
  std::string text = data::describeFailure(file, code);
  if (const std::string reason = platform::systemReason(code); !reason.empty()) text += " (" + reason + ")";
  return text;
}

std::string describeFileError(const tps::TpsFile& file, const std::string& name) {
  // The file's own record of where the error arose wins over the caller's name.
  const std::string& shown = file.errorFile().empty() ? name : file.errorFile();
  if (!file.fileErrorText().empty()) {
    return shown + ": " + std::to_string(file.errorCode()) + " " + file.errorText() + " (" +
           file.fileErrorText() + ")";
  }
  return describeFailure(shown, file.errorCode());
}

LinePrefixBuffer::LinePrefixBuffer(std::streambuf* target, std::string prefix)
    : target_(target), prefix_(std::move(prefix)) {}

// The constructor sets up no put area, so each character written arrives here.
LinePrefixBuffer::int_type LinePrefixBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  if (lineStart_ && target_->sputn(prefix_.data(), static_cast<std::streamsize>(prefix_.size())) !=
                        static_cast<std::streamsize>(prefix_.size())) {
    return traits_type::eof();
  }
  // The prefix waits for the next line's first character, so a final newline leaves no stray
  // prefix behind.
  lineStart_ = traits_type::to_char_type(c) == '\n';
  return target_->sputc(traits_type::to_char_type(c));
}

int LinePrefixBuffer::sync() {
  return target_->pubsync();
}

int runGuarded(const std::function<int()>& command, std::ostream& err) {
  try {
    return command();
  } catch (const std::exception& e) {
    err << "internal error: " << e.what() << '\n';
  } catch (...) {
    err << "internal error: an unknown exception\n";
  }
  return kExitFailure;
}

}  // namespace vorka::cli
