// Threads that the core starts for work it could as well do itself (encoding pages, letting go of
// memory): a system may refuse a thread, and the caller then does the work on its own thread.
// Tests refuse every start to drive those fallbacks on a machine that has threads to give.
#pragma once

#include <cstddef>
#include <system_error>
#include <thread>
#include <utility>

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
