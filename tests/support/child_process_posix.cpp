// The POSIX child process: fork and exec, pipes, poll and waitpid.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "tests/support/child_process.h"

namespace vorka::testing {
namespace {

int remainingMs(std::chrono::steady_clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
          .count();
  // A passed deadline gives 0, so poll only looks; a negative timeout would make it wait without
  // limit.
  return left < 0 ? 0 : static_cast<int>(left);
}

void closeFd(int* fd) {
  if (*fd >= 0) ::close(*fd);
  *fd = -1;
}

// A file for the child's output, opened here so that a failure shows before the fork; -1 for none.
int outputFd(const std::string& path) {
  // Close-on-exec leaves the started program only the copy made by dup2, which does not inherit
  // the flag.
  return path.empty() ? -1 : ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

}  // namespace

struct ChildProcess::System {
  pid_t pid = -1;
  int in = -1;   // the child's standard input
  int out = -1;  // the child's standard output, when it is a pipe
};

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const ChildOptions& options)
    : system_(std::make_unique<System>()) {
  int toChild[2];
  int fromChild[2] = {-1, -1};
  int outFile = outputFd(options.outputFile);
  int errFile = outputFd(options.errorFile);
  const bool opened =
      (options.outputFile.empty() || outFile >= 0) && (options.errorFile.empty() || errFile >= 0);
  // Close-on-exec matters for the end of input: a child that kept its own copy of toChild[1] would
  // not see its standard input end when closeInput closes ours.
  if (!opened || ::pipe2(toChild, O_CLOEXEC) != 0) {
    closeFd(&outFile);
    closeFd(&errFile);
    return;
  }
  if (outFile < 0 && ::pipe2(fromChild, O_CLOEXEC) != 0) {
    ::close(toChild[0]);
    ::close(toChild[1]);
    closeFd(&errFile);
    return;
  }
  // Built before the fork, so that the child makes only system calls up to execv. The pointers
  // refer to the strings of argv, and execv needs the closing null.
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(toChild[0], STDIN_FILENO);
    ::dup2(outFile >= 0 ? outFile : fromChild[1], STDOUT_FILENO);
    if (errFile >= 0) ::dup2(errFile, STDERR_FILENO);
    // This comes before execv, so a relative argv[0] is looked up from the new working directory.
    if (!options.workingDirectory.empty() && ::chdir(options.workingDirectory.c_str()) != 0) ::_exit(127);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(toChild[0]);
  // While the parent held this write end, read would not report the end of the output. With an
  // output file, both ends are -1 and fill returns false at once.
  closeFd(&fromChild[1]);
  closeFd(&outFile);
  closeFd(&errFile);
  system_->in = toChild[1];
  system_->out = fromChild[0];
  system_->pid = pid;
  if (pid < 0) {
    closeFd(&system_->in);
    closeFd(&system_->out);
  }
}

ChildProcess::~ChildProcess() {
  killAndReap();
}

bool ChildProcess::started() const {
  return system_->pid > 0;
}

bool ChildProcess::send(const std::string& line) {
  if (system_->in < 0) return false;
  const std::string text = line + "\n";
  std::size_t sent = 0;
  while (sent < text.size()) {
    // write may take only part of the text; the loop goes on from the first unsent byte.
    const ssize_t n = ::write(system_->in, text.data() + sent, text.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

bool ChildProcess::fill(Clock::time_point deadline) {
  if (system_->out < 0) return false;
  pollfd ready{system_->out, POLLIN, 0};
  const int polled = ::poll(&ready, 1, remainingMs(deadline));
  // True without new bytes: the callers loop and call again with the same deadline.
  if (polled < 0 && errno == EINTR) return true;
  if (polled <= 0) return false;
  char chunk[4096];
  const ssize_t n = ::read(system_->out, chunk, sizeof chunk);
  if (n < 0 && errno == EINTR) return true;
  if (n <= 0) {
    // Once closed, out is -1 and later calls fail at once. A timeout leaves it open, so a later
    // receive can still get the rest.
    closeFd(&system_->out);
    return false;
  }
  buffer_.append(chunk, static_cast<std::size_t>(n));
  return true;
}

bool ChildProcess::reap(Clock::time_point deadline) {
  if (hasEnded_) return true;
  if (system_->pid <= 0) return false;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(system_->pid, &status, WNOHANG);
    if (done == system_->pid) {
      // The system may reuse a reaped pid, so it is forgotten here and killAndReap cannot signal
      // another process. From now on started() is false, and hasEnded_ lets reap still answer
      // true.
      system_->pid = -1;
      hasEnded_ = true;
      ended_.exited = WIFEXITED(status);
      ended_.status = ended_.exited ? WEXITSTATUS(status) : 0;
      ended_.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
      return true;
    }
    if (done < 0 && errno != EINTR) return false;
    // Checked after waitpid, so a deadline of now, as running() passes, still looks once.
    if (Clock::now() >= deadline) return false;
    ::usleep(2000);
  }
}

void ChildProcess::closeInput() {
  closeFd(&system_->in);
}

void ChildProcess::killAndReap() {
  closeFd(&system_->in);
  closeFd(&system_->out);
  if (system_->pid <= 0) return;
  ::kill(system_->pid, SIGKILL);
  int status = 0;
  // This wait has no deadline because SIGKILL cannot be caught or ignored; it also clears the
  // zombie.
  while (::waitpid(system_->pid, &status, 0) < 0 && errno == EINTR) {
  }
  system_->pid = -1;
}

std::string thisProgram() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

}  // namespace vorka::testing
