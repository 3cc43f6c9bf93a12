/*
 * Starts a program with fork and execv and talks to it over two pipes, line by line or by reading
 * its output to the end. The reading is done in fill, which receive and finish call in a loop
 * against a fixed deadline and which collects the bytes in buffer_. A descriptor or process id of
 * -1 means closed or gone, so the destructor can follow finish without closing or killing twice.
 */
#include "tests/drills/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace vorka::drills {
namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll takes a negative timeout as waiting without end; a deadline 5 ms past
// gives 0, a mere look.
int remainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

void closeFd(int* fd) {
  if (*fd >= 0) ::close(*fd);
  *fd = -1;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
  int toChild[2];
  int fromChild[2];
  // The flag closes these descriptors at execv, while the dup2 copies stay open. Otherwise the
  // child would hold the write end of its own input and never see it end.
  if (::pipe2(toChild, O_CLOEXEC) != 0) return;
  if (::pipe2(fromChild, O_CLOEXEC) != 0) {
    ::close(toChild[0]);
    ::close(toChild[1]);
    return;
  }
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(toChild[0], STDIN_FILENO);
    ::dup2(fromChild[1], STDOUT_FILENO);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(toChild[0]);
  ::close(fromChild[1]);
  in_ = toChild[1];
  out_ = fromChild[0];
  if (pid_ < 0) {
    closeFd(&in_);
    closeFd(&out_);
  }
}

ChildProcess::~ChildProcess() {
  killAndReap();
}

bool ChildProcess::send(const std::string& line) {
  if (in_ < 0) return false;
  const std::string text = line + "\n";
  std::size_t sent = 0;
  while (sent < text.size()) {
    const ssize_t n = ::write(in_, text.data() + sent, text.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

bool ChildProcess::fill(Clock::time_point deadline) {
  if (out_ < 0) return false;
  pollfd ready{out_, POLLIN, 0};
  const int polled = ::poll(&ready, 1, remainingMs(deadline));
  // An interrupted wait returns true so that the caller loops and polls again with what is left of
  // the same deadline.
  if (polled < 0 && errno == EINTR) return true;
  if (polled <= 0) return false;
  char chunk[4096];
  const ssize_t n = ::read(out_, chunk, sizeof chunk);
  if (n < 0 && errno == EINTR) return true;
  if (n <= 0) {
    closeFd(&out_);
    return false;
  }
  buffer_.append(chunk, static_cast<std::size_t>(n));
  return true;
}

bool ChildProcess::receive(std::string* line, std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    if (const std::size_t end = buffer_.find('\n'); end != std::string::npos) {
      *line = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      return true;
    }
    if (!fill(deadline)) return false;
  }
}

Finished ChildProcess::finish(std::chrono::milliseconds timeout) {
  Finished finished;
  const Clock::time_point deadline = Clock::now() + timeout;
  closeFd(&in_);
  while (out_ >= 0 && Clock::now() < deadline) {
    if (!fill(deadline)) break;
  }
  finished.output = std::move(buffer_);
  buffer_.clear();
  for (;;) {
    int status = 0;
    // WNOHANG leaves the deadline to this loop, since a plain waitpid could block past it.
    const pid_t done = pid_ > 0 ? ::waitpid(pid_, &status, WNOHANG) : -1;
    if (done == pid_) {
      pid_ = -1;
      finished.exited = WIFEXITED(status);
      finished.status = finished.exited ? WEXITSTATUS(status) : 0;
      finished.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
      break;
    }
    if (done < 0 && errno != EINTR) break;
    if (Clock::now() >= deadline) {
      finished.timedOut = true;
      killAndReap();
      break;
    }
    ::usleep(2000);
  }
  closeFd(&out_);
  return finished;
}

void ChildProcess::killAndReap() {
  closeFd(&in_);
  closeFd(&out_);
  // kill with 0 or -1 would signal a whole set of processes instead of one child.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

Finished runToEnd(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) {
  ChildProcess child(argv);
  if (!child.started()) {
    Finished failed;
    // The same result as a child whose execv failed, so callers have one case to check.
    failed.exited = true;
    failed.status = 127;
    return failed;
  }
  return child.finish(timeout);
}

}  // namespace vorka::drills
