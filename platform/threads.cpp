/*
 * Refuses thread starts while a process-wide count of live objects is above zero.
 */
#include "platform/threads.h"

#include <atomic>

namespace vorka::platform {
namespace {

// A count, not a flag: when two objects overlap, destroying one still leaves starts refused.
std::atomic<int> refusing{0};
std::atomic<std::size_t> refusals{0};

}  // namespace

bool threadStartRefused() {
  if (refusing.load(std::memory_order_relaxed) == 0) return false;
  refusals.fetch_add(1, std::memory_order_relaxed);
  return true;
}

RefuseThreads::RefuseThreads() : refusedBefore_(refusals.load()) {
  refusing.fetch_add(1);
}

RefuseThreads::~RefuseThreads() {
  refusing.fetch_sub(1);
}

// Overlapping objects each count the same refusal.
std::size_t RefuseThreads::refused() const {
  return refusals.load() - refusedBefore_;
}

}  // namespace vorka::platform
