// Finding and running the Quake engine the integration test uses (the dedicated server of the
// Debian package darkplaces-server), each run bounded in time and kept off the network.
#pragma once

#include <chrono>
#include <string>

namespace vorka::engine {

// The engine's executable: darkplaces-server on PATH, else in /usr/games (where the package puts
// it); empty when neither exists.
std::string findQuakeEngine();

struct EngineRun {
  bool started = false;   // false: the engine could not be started (see `problem`)
  bool timedOut = false;  // killed at the end of its time
  int exitCode = -1;      // the exit status, or -1 when it did not exit by itself
  std::string output;     // everything it wrote to its standard output
  std::string errors;     // everything it wrote to its standard error
  std::string problem;    // why it could not be started
};

// Runs `engine -nohome -basedir <baseDir> -ip 127.0.0.1 +exec <firstScript> +quit` with the
// scripts in <baseDir>/id1, standard input empty and HOME set to `baseDir`, so that the run reads
// and writes nothing outside `baseDir` and binds nothing but the loopback address. The engine is
// killed after `timeout`, or sooner when the time left to all runs of this process (90 seconds
// together) runs out. REQUIRES: `baseDir` is an absolute path of an existing, writable directory.
EngineRun runQuakeEngine(const std::string& engine, const std::string& baseDir,
                         const std::string& firstScript, std::chrono::milliseconds timeout);

// As runQuakeEngine, but as a player starts it: without -nohome and with HOME set to `home`, so
// that the engine also reads scripts from its folder there (~/.darkplaces/id1/). Its output files
// go to `baseDir`. REQUIRES: `home` is an absolute path of an existing, writable directory.
EngineRun runQuakeEngineAtHome(const std::string& engine, const std::string& baseDir, const std::string& home,
                               const std::string& firstScript, std::chrono::milliseconds timeout);

}  // namespace vorka::engine
