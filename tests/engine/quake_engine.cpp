/*
 * Locates the server executable and runs it as a child process with a chosen HOME, capturing both
 * output streams in files that are read back into an EngineRun. The two public run functions
 * differ only in the command line and the home directory they hand to runEngine, which spawns,
 * polls, kills at the deadline and collects the result. Runs share one piece of state, the
 * process-wide deadline, so time spent in one shortens what later ones may take.
 */
#include "tests/engine/quake_engine.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace vorka::engine {
namespace {

constexpr std::string_view kEngineName = "darkplaces-server";
constexpr std::chrono::seconds kTimeForAllRuns{90};

bool isExecutable(const std::string& path) {
  return !path.empty() && ::access(path.c_str(), X_OK) == 0;
}

std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The time still left to the runs of this process; the clock starts with the first run.
std::chrono::milliseconds timeLeftToAllRuns() {
  static const auto deadline = std::chrono::steady_clock::now() + kTimeForAllRuns;
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  // A deadline already passed gives a negative difference; it counts as zero.
  return std::max(left, std::chrono::milliseconds(0));
}

}  // namespace

std::string findQuakeEngine() {
  if (const char* path = std::getenv("PATH")) {
    std::stringstream dirs{std::string(path)};
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
      // An empty PATH entry is skipped, so the current directory is not searched on its account.
      if (dir.empty()) continue;
      const std::string candidate = dir + "/" + std::string(kEngineName);
      if (isExecutable(candidate)) return candidate;
    }
  }
  const std::string packaged = "/usr/games/" + std::string(kEngineName);
  return isExecutable(packaged) ? packaged : std::string();
}

namespace {

// Runs the engine with `args` (the engine itself first) and HOME set to `home`; its output goes to
// files in `baseDir`.
EngineRun runEngine(std::vector<std::string> args, const std::string& baseDir, const std::string& home,
                    std::chrono::milliseconds timeout) {
  EngineRun run;
  const std::string& engine = args.front();
  const std::string outPath = baseDir + "/engine.out";
  const std::string errPath = baseDir + "/engine.err";

  std::vector<char*> argv;
  // The pointers refer into the strings of `args`, which must not be changed or resized until the
  // spawn is done.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The caller's environment with HOME pointing into the run's own directory.
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    // The "=" is part of the comparison, so a variable such as HOMEPAGE is kept.
    if (std::strncmp(*e, "HOME=", 5) != 0) env.emplace_back(*e);
  }
  env.push_back("HOME=" + home);
  std::vector<char*> envp;
  // Pointers are taken only once `env` is complete, since a growing vector may move its strings.
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  // posix_spawn does no PATH search and returns the error number itself instead of setting errno.
  const int spawnError = ::posix_spawn(&pid, engine.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawnError != 0) {
    run.problem = "cannot start " + engine + ": " + std::strerror(spawnError);
    return run;
  }
  run.started = true;

  // With a timeout of 30 s and 12 s left to all runs, this one gets 12 s.
  const auto deadline = std::chrono::steady_clock::now() + std::min(timeout, timeLeftToAllRuns());
  int status = 0;
  for (;;) {
    // WNOHANG returns 0 while the child runs; asking before the deadline check lets a child that
    // has just ended count as finished.
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) {
      run.problem = std::string("waiting for the engine failed: ") + std::strerror(errno);
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      run.timedOut = true;
      ::kill(pid, SIGKILL);
      // The killed child is reaped here, so no zombie remains and its output files are final
      // before they are read.
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Death by a signal leaves exitCode at -1.
  if (!run.timedOut && run.problem.empty() && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  // Read after a timeout too, giving whatever the engine had written by then.
  run.output = readWhole(outPath);
  run.errors = readWhole(errPath);
  return run;
}

}  // namespace

EngineRun runQuakeEngine(const std::string& engine, const std::string& baseDir,
                         const std::string& firstScript, std::chrono::milliseconds timeout) {
  return runEngine(
      {engine, "-nohome", "-basedir", baseDir, "-ip", "127.0.0.1", "+exec", firstScript, "+quit"}, baseDir,
      baseDir, timeout);
}

EngineRun runQuakeEngineAtHome(const std::string& engine, const std::string& baseDir, const std::string& home,
                               const std::string& firstScript, std::chrono::milliseconds timeout) {
  return runEngine({engine, "-basedir", baseDir, "-ip", "127.0.0.1", "+exec", firstScript, "+quit"}, baseDir,
                   home, timeout);
}

}  // namespace vorka::engine
