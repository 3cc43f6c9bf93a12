// Page slots in the class regions of the header: freeing a slot, allocating one in a class
// (below the region, or above it after making room), and the compaction run once per commit.
#pragma once

#include <cstdint>

#include "tps/header.h"

namespace vorka::tps {

// Moves the page in slot `from` to slot `to` (renumbering it and its references). The region
// functions call it BEFORE they change the bounds that contain `from`, and `to` is always a
// slot that no page holds. Returns 0 or an error, which the region function returns at once.
class SlotMover {
 public:
  virtual ~SlotMover() = default;
  [[nodiscard]] virtual int movePage(std::uint32_t from, std::uint32_t to) = 0;
};

// Every function below keeps the region invariants (checkRegions) and keeps every slot inside a
// region holding a page. REQUIRES: checkRegions(header) == 0 and 1 <= cls <= 59.

// Frees slot `page` of class `cls`, whose page has already left it (it was given a temporary
// number, or removed from the tree): the region's last page moves into the slot (nothing moves
// when `page` is that last slot) and RegionEnd[cls] falls by cls.
[[nodiscard]] int freeSlot(Header& header, int cls, std::uint32_t page, SlotMover& mover);

// Gives a new slot of class `cls` in *page: just below the region when cls free blocks can be
// made there (lower regions moving down in turn), otherwise at the region's end after making
// room above it (higher regions moving up). The slot is counted in the region and holds no page
// yet: the caller puts its page there before anything else moves.
[[nodiscard]] int allocateSlot(Header& header, int cls, SlotMover& mover, std::uint32_t* page);

// Compaction: for each class 2..59 in turn, a region of at most one page moves to the end of
// the region before it; a larger one moves its last pages down into the gap below it while
// the gap holds one of its pages. Afterwards every gap below a region is smaller than one page
// of its class and every empty region sits at the end of the region before it.
[[nodiscard]] int compactRegions(Header& header, SlotMover& mover);

}  // namespace vorka::tps
