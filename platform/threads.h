// Threads that the core starts for work it could as well do itself (encoding pages, letting go of
// memory): a system may refuse a thread, and the caller then does the work on its own thread.
// Tests refuse every start to drive those fallbacks on a machine that has threads to give.
#pragma once

#include <cstddef>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace vorka::platform {

// Whether a start must fail now (while a RefuseThreads lives); counts each refusal.
bool threadStartRefused();

// *thread := a thread running `work`. Returns false when no thread could be started: `work` has
// not run and is left to the caller (a temporary goes at the end of the caller's expression).
template <typename Work>
[[nodiscard]] bool startThread(std::jthread* thread, Work&& work) {
  if (threadStartRefused()) return false;
  try {
    *thread = std::jthread(std::forward<Work>(work));
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

// Runs work(0) .. work(parts - 1) at once and returns when all are done: part 0 on the calling
// thread, every other part on a thread of its own, or on the calling thread after part 0 when its
// thread does not start. Each part must touch only what is its own.
template <typename Work>
void runParts(std::size_t parts, Work&& work) {
  std::vector<std::jthread> workers;  // each joined when the list goes
  std::vector<std::size_t> leftOver;
  if (parts > 0) leftOver.push_back(0);
  for (std::size_t part = 1; part < parts; ++part) {
    if (std::jthread worker; startThread(&worker, [&work, part] { work(part); })) {
      workers.push_back(std::move(worker));
    } else {
      leftOver.push_back(part);
    }
  }
  for (const std::size_t part : leftOver) work(part);
}

// While one lives, every startThread fails as on a system without a thread to give.
class RefuseThreads {
 public:
  RefuseThreads();
  ~RefuseThreads();
  RefuseThreads(const RefuseThreads&) = delete;
  RefuseThreads& operator=(const RefuseThreads&) = delete;

  // The starts refused since this object was made.
  std::size_t refused() const;

 private:
  std::size_t refusedBefore_;
};

}  // namespace vorka::platform
