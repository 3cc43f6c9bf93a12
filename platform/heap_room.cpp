#include "platform/heap_room.h"

#include <cstdint>
#include <cstdlib>

#include "platform/threads.h"

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#define VORKA_HEAP_ROOM 1
#endif

namespace vorka::platform {

#ifdef VORKA_HEAP_ROOM
namespace {

// Linux 5.14 and later: map every page of a range as a write would, without writing.
#ifndef MADV_POPULATE_WRITE
constexpr int MADV_POPULATE_WRITE = 23;
#endif

// The largest block the heap gives after keepFreedHeap(); a larger one is a mapping of its own.
constexpr std::size_t kLargestHeapBlock = 32 * 1024 * 1024;

// The threads that map the room: three measured fastest on a 15-CPU virtual machine (one is
// hardly faster than the faults themselves; eight contend for the system's page lists).
constexpr std::size_t kMappers = 3;

}  // namespace

void keepFreedHeap() {
  // The largest threshold the C library takes (32 MiB on a 64-bit system): blocks below it come
  // from the heap. Past the trim threshold the heap's free top would go back to the system.
  (void)::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargestHeapBlock));
  (void)::mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
}

HeapRoom::HeapRoom(std::size_t bytes) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  if (bytes < kMappers * page || bytes >= kLargestHeapBlock) return;
  void* block = std::malloc(bytes);
  if (block == nullptr) return;
  // Only the addresses are kept: the block goes back to the heap at once, and what the system
  // maps there is whatever the heap hands out next. A block outside the heap's own range (a
  // mapping of its own, or the heap of another thread) is let go of untouched.
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  const bool onTheHeap = start + bytes <= reinterpret_cast<std::uintptr_t>(::sbrk(0));
  std::free(block);
  if (!onTheHeap) return;
  const std::uintptr_t first = (start + page - 1) / page;
  const std::uintptr_t end = (start + bytes) / page;
  for (std::size_t part = 0; part < kMappers; ++part) {
    const std::uintptr_t from = (first + (end - first) * part / kMappers) * page;
    const std::uintptr_t to = (first + (end - first) * (part + 1) / kMappers) * page;
    std::jthread mapper;
    // A range the heap no longer holds, or a system without this advice, is refused harmlessly.
    if (startThread(&mapper, [from, to] {
          (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
        })) {
      mappers_.push_back(std::move(mapper));
    }
  }
}

#else

void keepFreedHeap() {}

HeapRoom::HeapRoom(std::size_t) {}

#endif

}  // namespace vorka::platform
