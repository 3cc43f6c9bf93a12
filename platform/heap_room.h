// Room on the process's heap for a large batch of small allocations, made ready ahead of them.
//
// A fresh process pays a page fault for every page its heap grows by, on the thread that
// allocates: a writer that builds a table of many thousand records in one batch grows it by
// megabytes on one thread, and on a virtual machine a fault costs a microsecond or more. The
// system maps the same pages several times faster when asked for a whole range at once, and
// faster still on a few threads. So a program that is about to make such a batch keeps what its
// heap frees (keepFreedHeap), then makes room for the batch (HeapRoom): the heap grows by that
// room at once, gives it back to its free top, and threads of their own have the system map its
// pages while the caller goes on and allocates from it.
//
// Only a hint: mapping a page changes nothing in it, the caller never waits for the threads, and
// where the C library or the system cannot do it (another C library, an older kernel, Windows)
// nothing happens and every allocation works as before.
#pragma once

#include <cstddef>
#include <thread>
#include <vector>

namespace vorka::platform {

// From now on, for the whole process: large blocks come from the heap rather than from mappings
// of their own, and memory freed at the heap's top is kept for later allocations instead of being
// given back to the system. For a short-lived program that works in large batches (vorka-cli).
void keepFreedHeap();

class HeapRoom {
 public:
  // Makes `bytes` of room on the heap and starts mapping its pages. Effective after
  // keepFreedHeap(); without it the room may go back to the system at once, which is harmless.
  explicit HeapRoom(std::size_t bytes);
  // Waits for the mapping threads (each maps a few megabytes; they end long before a batch that
  // needs this much room).
  ~HeapRoom() = default;
  HeapRoom(const HeapRoom&) = delete;
  HeapRoom& operator=(const HeapRoom&) = delete;

  // The threads started; 0 where nothing is done.
  [[nodiscard]] std::size_t mappers() const { return mappers_.size(); }

 private:
  std::vector<std::jthread> mappers_;
};

}  // namespace vorka::platform
