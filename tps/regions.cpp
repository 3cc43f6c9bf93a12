#include "tps/regions.h"

#include <array>

#include "platform/errors.h"
#include "tps/format.h"

namespace vorka::tps {
namespace {

std::uint32_t gapBelow(const Header& h, int c) {
  return h.regionStart[c] - h.regionEnd[c - 1];
}

std::uint32_t roundUp(std::uint32_t value, std::uint32_t multiple) {
  return (value + multiple - 1) / multiple * multiple;
}

// Makes room for `blocks` free blocks just below region a + 1 by moving region a (and, in
// turn, the regions below it) down. Region 1 begins at block 0 and cannot move, so a = 0
// fails. With `mover` null it only answers whether it can be done, changing nothing; the
// callers run that dry pass first, so a failure happens before any page has moved.
bool makeRoomBelow(Header& h, int a, std::uint32_t blocks, SlotMover* mover, int* rc) {
  if (a == 0) return false;
  const std::uint32_t gap = h.regionStart[a + 1] - h.regionEnd[a];
  if (gap >= blocks) return true;
  const auto cls = static_cast<std::uint32_t>(a);
  if (!makeRoomBelow(h, a - 1, roundUp(blocks - gap, cls), mover, rc)) return false;
  while (h.regionStart[a + 1] - h.regionEnd[a] < blocks) {
    if (mover && h.regionEnd[a] != h.regionStart[a]) {
      if ((*rc = mover->movePage(h.regionEnd[a] - cls, h.regionStart[a] - cls)) != kOk) return false;
    }
    h.regionStart[a] -= cls;
    h.regionEnd[a] -= cls;
  }
  return true;
}

// Makes room for `blocks` free blocks just above region d by moving the regions above it up.
// Region 59 grows at the end of the file. REQUIRES: blocks <= d.
//
// The rule is recursive: when the gap above d is too small, region d + 1 first makes room above
// itself (for the shortfall when it holds at most one page, which then moves up by that much;
// for one page of its class otherwise, its first page then moving to its end), and so on up.
// It runs here as a loop: the way up only reads the bounds (each step decides from regions that
// no step below it has changed yet), then the regions that hold pages move from the highest
// down, in the order the recursion moves them on its way back. The empty regions (most of them
// on a young file) only shift; no page lies in them, so when they shift does not matter to the
// moves, and they shift together at the end (or, after a failed move, those above it).
int makeRoomAbove(Header& h, int d, std::uint32_t blocks, SlotMover& mover) {
  // Only the entries of the regions on the way are written and read.
  std::array<std::uint32_t, kClassCount> by;      // how far each region on the way moves up
  std::array<std::uint32_t, kClassCount> moveTo;  // where the page of a moving region goes
  std::array<int, kClassCount> moving;            // the regions on the way that hold pages
  std::size_t movingCount = 0;
  const int first = d + 1;
  for (; d != kMaxClass; ++d) {
    const std::uint32_t gap = h.regionStart[d + 1] - h.regionEnd[d];
    if (gap >= blocks) break;
    const int next = d + 1;
    const auto nextCls = static_cast<std::uint32_t>(next);
    const std::uint32_t size = h.regionEnd[next] - h.regionStart[next];
    if (size <= nextCls) {
      by[next] = blocks - gap;
      moveTo[next] = h.regionStart[next] + by[next];
    } else {
      by[next] = nextCls;
      moveTo[next] = h.regionEnd[next];
    }
    if (size != 0) moving[movingCount++] = next;
    blocks = by[next];
  }
  const int last = d;  // regions first..last are on the way
  auto shiftEmpty = [&](int from) {
    for (int r = from; r <= last; ++r) {
      if (h.regionStart[r] == h.regionEnd[r]) {
        h.regionStart[r] += by[r];
        h.regionEnd[r] += by[r];
      }
    }
  };
  while (movingCount > 0) {
    const int r = moving[--movingCount];
    if (const int rc = mover.movePage(h.regionStart[r], moveTo[r])) {
      shiftEmpty(r + 1);
      return rc;
    }
    h.regionStart[r] += by[r];
    h.regionEnd[r] += by[r];
  }
  shiftEmpty(first);
  return kOk;
}

}  // namespace

int freeSlot(Header& header, int cls, std::uint32_t page, SlotMover& mover) {
  const auto c = static_cast<std::uint32_t>(cls);
  const std::uint32_t last = header.regionEnd[cls] - c;
  if (page != last) {
    if (const int rc = mover.movePage(last, page)) return rc;
  }
  header.regionEnd[cls] -= c;
  return kOk;
}

int allocateSlot(Header& header, int cls, SlotMover& mover, std::uint32_t* page) {
  const auto c = static_cast<std::uint32_t>(cls);
  Header trial = header;
  int rc = kOk;
  if (makeRoomBelow(trial, cls - 1, c, nullptr, &rc)) {
    if (!makeRoomBelow(header, cls - 1, c, &mover, &rc)) return rc;
    header.regionStart[cls] -= c;
    *page = header.regionStart[cls];
    return kOk;
  }
  if ((rc = makeRoomAbove(header, cls, c, mover)) != kOk) return rc;
  *page = header.regionEnd[cls];
  header.regionEnd[cls] += c;
  return kOk;
}

int compactRegions(Header& header, SlotMover& mover) {
  for (int cls = 2; cls <= kMaxClass; ++cls) {
    const auto c = static_cast<std::uint32_t>(cls);
    const std::uint32_t size = header.regionEnd[cls] - header.regionStart[cls];
    if (size <= c) {
      const std::uint32_t to = header.regionEnd[cls - 1];
      if (size != 0 && to != header.regionStart[cls]) {
        if (const int rc = mover.movePage(header.regionStart[cls], to)) return rc;
      }
      header.regionStart[cls] = to;
      header.regionEnd[cls] = to + size;
      continue;
    }
    while (gapBelow(header, cls) >= c) {
      if (const int rc = mover.movePage(header.regionEnd[cls] - c, header.regionStart[cls] - c)) return rc;
      header.regionStart[cls] -= c;
      header.regionEnd[cls] -= c;
    }
  }
  return kOk;
}

}  // namespace vorka::tps
