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

// The allocation rule as its recursive statement, step by step: the yardstick for allocateSlot,
// which runs the rule above a region as a loop.
std::uint32_t roundUpTo(std::uint32_t value, std::uint32_t multiple) {
  return (value + multiple - 1) / multiple * multiple;
}

bool referenceRoomBelow(Header& h, int a, std::uint32_t blocks, SlotMover* mover, int* rc) {
  if (a == 0) return false;
  const std::uint32_t gap = h.regionStart[a + 1] - h.regionEnd[a];
  if (gap >= blocks) return true;
  const auto cls = static_cast<std::uint32_t>(a);
  if (!referenceRoomBelow(h, a - 1, roundUpTo(blocks - gap, cls), mover, rc)) return false;
  while (h.regionStart[a + 1] - h.regionEnd[a] < blocks) {
    if (mover && h.regionEnd[a] != h.regionStart[a]) {
      if ((*rc = mover->movePage(h.regionEnd[a] - cls, h.regionStart[a] - cls)) != kOk) return false;
    }
    h.regionStart[a] -= cls;
    h.regionEnd[a] -= cls;
  }
  return true;
}

int referenceRoomAbove(Header& h, int d, std::uint32_t blocks, SlotMover& mover) {
  if (d == kMaxClass) return kOk;
  const std::uint32_t gap = h.regionStart[d + 1] - h.regionEnd[d];
  if (gap >= blocks) return kOk;
  const int next = d + 1;
  const auto nextCls = static_cast<std::uint32_t>(next);
  const std::uint32_t size = h.regionEnd[next] - h.regionStart[next];
  if (size <= nextCls) {
    const std::uint32_t shortfall = blocks - gap;
    if (const int rc = referenceRoomAbove(h, next, shortfall, mover)) return rc;
    if (size != 0) {
      if (const int rc = mover.movePage(h.regionStart[next], h.regionStart[next] + shortfall)) return rc;
    }
    h.regionStart[next] += shortfall;
    h.regionEnd[next] += shortfall;
    return kOk;
  }
  if (const int rc = referenceRoomAbove(h, next, nextCls, mover)) return rc;
  if (const int rc = mover.movePage(h.regionStart[next], h.regionEnd[next])) return rc;
  h.regionStart[next] += nextCls;
  h.regionEnd[next] += nextCls;
  return kOk;
}

int referenceAllocate(Header& h, int cls, SlotMover& mover, std::uint32_t* page) {
  const auto c = static_cast<std::uint32_t>(cls);
  Header trial = h;
  int rc = kOk;
  if (referenceRoomBelow(trial, cls - 1, c, nullptr, &rc)) {
    if (!referenceRoomBelow(h, cls - 1, c, &mover, &rc)) return rc;
    h.regionStart[cls] -= c;
    *page = h.regionStart[cls];
    return kOk;
  }
  if ((rc = referenceRoomAbove(h, cls, c, mover)) != kOk) return rc;
  *page = h.regionEnd[cls];
  h.regionEnd[cls] += c;
  return kOk;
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

bool sameRegions(const Header& a, const Header& b) {
  return std::equal(std::begin(a.regionStart), std::end(a.regionStart), std::begin(b.regionStart)) &&
         std::equal(std::begin(a.regionEnd), std::end(a.regionEnd), std::begin(b.regionEnd));
}

TEST(Regions, AllocationFollowsTheRecursiveRuleMoveForMove) {
  // Random files of many classes; every allocation is made by both, from the same state, and
  // must give the same slot, the same bounds and the same moves in the same order, also when a
  // move fails part of the way (then the bounds are those the rule leaves at that point).
  std::mt19937 random(20250108);
  Header h = newFileHeader();
  ModelMover model;
  int nextId = 0;
  int compared = 0;
  for (int round = 0; round < 2000; ++round) {
    const int action = static_cast<int>(random() % 10);
    if (action < 7 || model.pages.empty()) {
      const int cls =
          random() % 4 == 0 ? 1 + static_cast<int>(random() % kMaxClass) : 1 + static_cast<int>(random() % 8);
      Header expected = h;
      LoggingMover expectedMoves;
      std::uint32_t expectedSlot = 0;
      ASSERT_EQ(referenceAllocate(expected, cls, expectedMoves, &expectedSlot), kOk);
      Header got = h;
      LoggingMover gotMoves;
      std::uint32_t gotSlot = 0;
      ASSERT_EQ(allocateSlot(got, cls, gotMoves, &gotSlot), kOk);
      ASSERT_EQ(gotSlot, expectedSlot) << "round " << round;
      ASSERT_TRUE(sameRegions(got, expected)) << "round " << round;
      ASSERT_EQ(gotMoves.moves, expectedMoves.moves) << "round " << round;
      for (int failAt = 1; failAt <= static_cast<int>(expectedMoves.moves.size()); ++failAt) {
        Header partExpected = h;
        Header partGot = h;
        LoggingMover failingExpected;
        LoggingMover failingGot;
        failingExpected.failAt = failAt;
        failingGot.failAt = failAt;
        std::uint32_t slot = 0;
        EXPECT_EQ(allocateSlot(partGot, cls, failingGot, &slot),
                  referenceAllocate(partExpected, cls, failingExpected, &slot));
        EXPECT_TRUE(sameRegions(partGot, partExpected)) << "round " << round << ", move " << failAt;
        EXPECT_EQ(failingGot.moves, failingExpected.moves) << "round " << round << ", move " << failAt;
      }
      compared += static_cast<int>(expectedMoves.moves.size());
      // Apply the allocation to the model (its moves, then the new page).
      std::uint32_t slot = 0;
      ASSERT_EQ(allocateSlot(h, cls, model, &slot), kOk);
      model.pages[slot] = nextId++;
    } else if (action < 9) {
      ASSERT_NO_FATAL_FAILURE(freeRandomPage(h, model, random));
    } else {
      ASSERT_EQ(compactRegions(h, model), kOk);
    }
  }
  EXPECT_GT(compared, 1000);  // the rule moved pages often enough to be compared
}

}  // namespace
}  // namespace vorka::tps
