/*
 * Builds line reading and an orderly end on the per-system fill, reap, closeInput and killAndReap,
 * which share buffer_ and ended_. receive takes lines off the front of buffer_, so finish returns
 * only the output that no receive has taken.
 */
#include "tests/support/child_process.h"

#include <utility>

namespace vorka::testing {

bool ChildProcess::receive(std::string* line, std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    if (const std::size_t end = buffer_.find('\n'); end != std::string::npos) {
      // A child writing in text mode on Windows ends its lines with CR LF.
      const bool carriageReturn = end > 0 && buffer_[end - 1] == '\r';
      *line = buffer_.substr(0, carriageReturn ? end - 1 : end);
      buffer_.erase(0, end + 1);
      return true;
    }
    if (!fill(deadline)) return false;
  }
}

bool ChildProcess::running() {
  return started() && !reap(Clock::now());
}

Finished ChildProcess::finish(std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  closeInput();
  // The output is drained before the wait, since a child blocked on a full pipe would not end.
  while (fill(deadline)) {
  }
  Finished finished;
  if (reap(deadline)) {
    finished = ended_;
  } else {
    finished.timedOut = true;
    killAndReap();
  }
  finished.output = std::exchange(buffer_, std::string());
  return finished;
}

Finished runToEnd(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                  const ChildOptions& options) {
  ChildProcess child(argv, options);
  if (!child.started()) {
    Finished failed;
    failed.exited = true;
    // The POSIX child exits with 127 too when chdir or execv fails, so both failures look alike.
    failed.status = 127;
    return failed;
  }
  return child.finish(timeout);
}

}  // namespace vorka::testing
