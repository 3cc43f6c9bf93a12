// TEST-ONLY: a child process with pipes to its standard input and output, every wait bounded by a
// deadline, and the child killed and reaped when the object goes, so that no drill leaves
// anything running.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace vorka::drills {

struct Finished {
  bool timedOut = false;
  bool exited = false;  // ended by exit(); `status` is the exit status
  int status = 0;
  int signal = 0;      // the signal that ended it, when it did not exit
  std::string output;  // everything it wrote to standard output
};

class ChildProcess {
 public:
  // Starts `argv` (argv[0] an absolute path) with its standard error inherited.
  explicit ChildProcess(const std::vector<std::string>& argv);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  // Writes `line` and a line end to the child's standard input.
  bool send(const std::string& line);
  // The next line of its standard output, without the line end; false at its end or after
  // `timeout`.
  bool receive(std::string* line, std::chrono::milliseconds timeout);
  // Closes its standard input, reads its output to the end and waits for it, killing it when
  // `timeout` passes first.
  Finished finish(std::chrono::milliseconds timeout);

 private:
  // Reads what is there into buffer_; false at the end of the output or after the deadline.
  bool fill(std::chrono::steady_clock::time_point deadline);
  void killAndReap();

  pid_t pid_ = -1;
  int in_ = -1;   // the child's standard input
  int out_ = -1;  // the child's standard output
  std::string buffer_;
};

// Runs `argv` to its end with empty input; the child is killed after `timeout`.
Finished runToEnd(const std::vector<std::string>& argv, std::chrono::milliseconds timeout);

}  // namespace vorka::drills
