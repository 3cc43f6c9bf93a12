// TEST-ONLY: a child process with pipes to its standard input and output, every wait bounded by a
// deadline, and the child killed and reaped when the object goes, so that no test leaves anything
// running. One version for POSIX (fork and exec) and one for Windows (CreateProcessW).
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace vorka::testing {

struct Finished {
  bool timedOut = false;
  bool exited = false;  // ended by exit(); `status` is the exit status
  int status = 0;
  int signal = 0;      // the signal that ended it, when it did not exit (never on Windows)
  std::string output;  // everything it wrote to standard output, when that was a pipe
};

// Where the child starts and where its output goes.
struct ChildOptions {
  std::string workingDirectory;  // empty: this process's
  std::string outputFile;        // its standard output, replaced; empty: a pipe to this process
  std::string errorFile;         // its standard error, replaced; empty: this process's
};

class ChildProcess {
 public:
  // Starts `argv` (argv[0] a path to the program, not searched for).
  explicit ChildProcess(const std::vector<std::string>& argv, const ChildOptions& options = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const;
  // Writes `line` and a line end to the child's standard input.
  bool send(const std::string& line);
  // The next line of its standard output, without the line end; false at its end or after
  // `timeout`.
  bool receive(std::string* line, std::chrono::milliseconds timeout);
  // Whether it has not ended yet; does not wait.
  bool running();
  // Closes its standard input, reads its output to the end and waits for it, killing it when
  // `timeout` passes first.
  Finished finish(std::chrono::milliseconds timeout);

 private:
  using Clock = std::chrono::steady_clock;
  struct System;  // the operating system's handles, in child_process_<system>.cpp

  // Reads what is there into buffer_; false at the end of the output or after the deadline.
  bool fill(Clock::time_point deadline);
  // Whether it has ended, waiting for it until `deadline` at most; how it ended goes to ended_.
  bool reap(Clock::time_point deadline);
  void closeInput();
  void killAndReap();

  std::unique_ptr<System> system_;
  std::string buffer_;
  bool hasEnded_ = false;
  Finished ended_;  // how it ended, once hasEnded_
};

// Runs `argv` to its end with empty input; the child is killed after `timeout`.
Finished runToEnd(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                  const ChildOptions& options = {});

// The path of the running program, to start it again.
std::string thisProgram();

}  // namespace vorka::testing
