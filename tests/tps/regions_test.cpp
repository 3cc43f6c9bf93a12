// Slot allocation in the class regions, over a model of the slots: after every allocation,
// free and compaction the regions are sound, every slot of every region holds exactly one page,
// and no page was lost or moved onto another.
#include "tps/regions.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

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
      auto it = model.pages.begin();
      std::advance(it, static_cast<long>(random() % model.pages.size()));
      const std::uint32_t slot = it->first;
      const std::optional<int> cls = pageClass(h, slot);
      ASSERT_TRUE(cls.has_value());
      model.pages.erase(it);
      ASSERT_EQ(freeSlot(h, *cls, slot, model), kOk);
    } else {
      ASSERT_EQ(compactRegions(h, model), kOk);
      expectSound(h, model, true);
    }
    expectSound(h, model, false);
  }
  ASSERT_EQ(compactRegions(h, model), kOk);
  expectSound(h, model, true);
}

}  // namespace
}  // namespace vorka::tps
