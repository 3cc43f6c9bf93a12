// Slot allocation in the class regions, over a model of the slots: after every allocation,
// free and compaction the regions are sound, every slot of every region holds exactly one page,
// and no page was lost or moved onto another.
#include "tps/regions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "tps/format.h"

namespace vorka::tps {
namespace {

// Pages by slot; a move renumbers a page and must land on an empty slot.
class ModelMover final : public SlotMover {
 public:
  int movePage(std::uint32_t from, std::uint32_t to) override {
    auto it = pages.find(from);
    EXPECT_NE(it, pages.end()) << "no page at slot " << from;
    EXPECT_EQ(pages.count(to), 0u) << "slot " << to << " is taken";
    if (it == pages.end()) return 1;
    const int page = it->second;
    pages.erase(it);
    pages[to] = page;
    ++moves;
    return kOk;
  }
  std::map<std::uint32_t, int> pages;  // slot -> page id
  int moves = 0;
};

void expectSound(const Header& h, const ModelMover& model, bool compacted) {
  ASSERT_EQ(checkRegions(h), kOk);
  std::size_t slots = 0;
  for (int c = 1; c <= kMaxClass; ++c) {
    for (std::uint32_t p = h.regionStart[c]; p < h.regionEnd[c]; p += static_cast<std::uint32_t>(c)) {
      ASSERT_EQ(model.pages.count(p), 1u) << "empty slot " << p << " in region " << c;
      ++slots;
    }
    if (compacted && c >= 2) {
      const std::uint32_t gap = h.regionStart[c] - h.regionEnd[c - 1];
      if (h.regionStart[c] == h.regionEnd[c]) {
        EXPECT_EQ(gap, 0u) << "empty region " << c;
      }
      EXPECT_LT(gap, static_cast<std::uint32_t>(c)) << "gap below region " << c;
    }
  }
  EXPECT_EQ(slots, model.pages.size());
}

// Frees the slot of a page picked at random among the model's pages (at least one).
void freeRandomPage(Header& h, ModelMover& model, std::mt19937& random) {
  auto it = model.pages.begin();
  std::advance(it, static_cast<long>(random() % model.pages.size()));
  const std::uint32_t slot = it->first;
  const std::optional<int> cls = pageClass(h, slot);
  ASSERT_TRUE(cls.has_value());
  model.pages.erase(it);
  ASSERT_EQ(freeSlot(h, *cls, slot, model), kOk);
}

TEST(Regions, FirstPageOfClassFourOnANewFile) {
  Header h = newFileHeader();
  ModelMover model;
  std::uint32_t slot = 99;
  ASSERT_EQ(allocateSlot(h, 4, model, &slot), kOk);
  EXPECT_EQ(slot, 0u);
  EXPECT_EQ(h.regionEnd[4], 4u);
  for (int c = 5; c <= kMaxClass; ++c) EXPECT_EQ(h.regionStart[c], 4u);
  EXPECT_EQ(model.moves, 0);
}

TEST(Regions, RandomAllocationsFreesAndCompactions) {
  std::mt19937 random(7);
  Header h = newFileHeader();
  ModelMover model;
  int nextId = 0;
  for (int round = 0; round < 3000; ++round) {
    const int action = static_cast<int>(random() % 10);
    if (action < 6 || model.pages.empty()) {
      // Mostly small classes, now and then a large one, as pages of this system are.
      const int cls =
          random() % 8 == 0 ? 1 + static_cast<int>(random() % kMaxClass) : 1 + static_cast<int>(random() % 4);
      std::uint32_t slot = 0;
      ASSERT_EQ(allocateSlot(h, cls, model, &slot), kOk);
      ASSERT_EQ(model.pages.count(slot), 0u);
      ASSERT_TRUE(h.regionStart[cls] <= slot && slot < h.regionEnd[cls]);
      model.pages[slot] = nextId++;
    } else if (action < 9) {
      ASSERT_NO_FATAL_FAILURE(freeRandomPage(h, model, random));
    } else {
      ASSERT_EQ(compactRegions(h, model), kOk);
      expectSound(h, model, true);
    }
    expectSound(h, model, false);
  }
  ASSERT_EQ(compactRegions(h, model), kOk);
  expectSound(h, model, true);
}

// Notes every move; the move numbered `failAt` (1-based) fails without moving.
class LoggingMover final : public SlotMover {
 public:
  int movePage(std::uint32_t from, std::uint32_t to) override {
    if (++calls == failAt) return kInputOutputError;
    moves.emplace_back(from, to);
    return kOk;
  }
  std::vector<std::pair<std::uint32_t, std::uint32_t>> moves;
  int calls = 0;
  int failAt = 0;
};

using Bounds = std::vector<std::pair<std::uint32_t, std::uint32_t>>;  // regions 1, 2, ... as [start, end)

// A header whose first regions have `bounds`; every region above them is empty at the last end.
Header withRegions(const Bounds& bounds) {
  Header h = newFileHeader();
  for (int c = 1; c <= kMaxClass; ++c) {
    const std::size_t at = static_cast<std::size_t>(c - 1);
    const std::uint32_t start = at < bounds.size() ? bounds[at].first : bounds.back().second;
    const std::uint32_t end = at < bounds.size() ? bounds[at].second : bounds.back().second;
    h.regionStart[c] = start;
    h.regionEnd[c] = end;
  }
  return h;
}

// Allocations worked out by hand from the rule: room below a region comes from moving the regions
// below it down (their last pages to the slots below their first, lowest region first being
// unable to move), tried dry first so that nothing moves when it cannot be done; otherwise room
// above, the next region making room above itself first (by its shortfall when it holds at most
// one page, by one page of its class otherwise, its first page then going to its end), the empty
// regions shifting with it. A move that fails leaves the bounds the rule has reached by then.
TEST(Regions, AllocationMovesTheRegionsAsTheRuleSays) {
  struct Case {
    const char* what;
    Bounds before;
    int cls;
    int failAt;  // 0: no move fails
    int code;
    std::uint32_t slot;        // with code 0
    Bounds after;              // the regions listed in `before`
    std::uint32_t emptyAbove;  // where every higher (empty) region lies afterwards
    std::vector<std::pair<std::uint32_t, std::uint32_t>> moves;
  };
  // Region 1: pages 0 and 1; region 2: page 2; region 3: pages 4 and 7; region 4: page 10.
  const Bounds packed{{0, 2}, {2, 4}, {4, 10}, {10, 14}};
  // Region 1: page 0, then four free blocks; region 2: pages 5 and 7; region 3: page 9.
  const Bounds gapLow{{0, 1}, {5, 9}, {9, 12}};
  const Case cases[] = {
      {"a gap below the region takes the page", {{0, 1}, {3, 3}}, 2, 0, kOk, 1, {{0, 1}, {1, 3}}, 3, {}},
      {"room above through a full region and a one-page one",
       packed,
       2,
       0,
       kOk,
       4,
       {{0, 2}, {2, 6}, {7, 13}, {13, 17}},
       17,
       {{10, 13}, {4, 10}}},
      {"the second move fails",
       packed,
       2,
       2,
       kInputOutputError,
       0,
       {{0, 2}, {2, 4}, {4, 10}, {13, 17}},
       17,
       {{10, 13}}},
      {"the first move fails", packed, 2, 1, kInputOutputError, 0, packed, 17, {}},
      {"room below from the region below, moved down page by page",
       gapLow,
       3,
       0,
       kOk,
       6,
       {{0, 1}, {1, 5}, {6, 12}},
       12,
       {{7, 3}, {5, 1}}},
      {"a move down fails", gapLow, 3, 2, kInputOutputError, 0, {{0, 1}, {3, 7}, {9, 12}}, 12, {{7, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Header h = withRegions(c.before);
    ASSERT_EQ(checkRegions(h), kOk);
    LoggingMover mover;
    mover.failAt = c.failAt;
    std::uint32_t slot = 0;
    ASSERT_EQ(allocateSlot(h, c.cls, mover, &slot), c.code);
    if (c.code == kOk) {
      EXPECT_EQ(slot, c.slot);
    }
    EXPECT_EQ(mover.moves, c.moves);
    Bounds after;
    for (int r = 1; r <= static_cast<int>(c.after.size()); ++r)
      after.emplace_back(h.regionStart[r], h.regionEnd[r]);
    EXPECT_EQ(after, c.after);
    for (int r = static_cast<int>(c.after.size()) + 1; r <= kMaxClass; ++r) {
      ASSERT_EQ(h.regionStart[r], c.emptyAbove) << "region " << r;
      ASSERT_EQ(h.regionEnd[r], c.emptyAbove) << "region " << r;
    }
  }
}

}  // namespace
}  // namespace vorka::tps
