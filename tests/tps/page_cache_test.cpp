#include "tps/page_cache.h"

#include <gtest/gtest.h>

namespace vorka::tps {
namespace {

std::shared_ptr<Page> page(PageNumber number) {
  auto p = std::make_shared<Page>();
  p->number = number;
  return p;
}

TEST(PageCache, KeepsAtLeastTwentyPages) {
  PageCache cache;
  for (PageNumber n = 0; n < 20; ++n) cache.insert(page(n));
  for (int i = 0; i < 1000; ++i) ASSERT_NE(cache.find(19), nullptr);  // page 0 idles for long
  EXPECT_EQ(cache.size(), 20u);
  EXPECT_TRUE(cache.contains(0));
}

// Inserts pages 0..count-1, using every cached page three times after each insertion, so that
// no page idles long relative to its age.
void fillWithSteadyUse(PageCache& cache, PageNumber count) {
  for (PageNumber n = 0; n < count; ++n) {
    cache.insert(page(n));
    for (int round = 0; round < 3; ++round) {
      for (PageNumber m = 0; m <= n; ++m) {
        if (cache.contains(m)) {
          ASSERT_NE(cache.find(m), nullptr);
        }
      }
    }
  }
}

TEST(PageCache, NeverHoldsMoreThanAHundredCleanPages) {
  PageCache cache;
  fillWithSteadyUse(cache, 100);
  EXPECT_EQ(cache.size(), 100u);
  // At 100 the least recently used page goes, however recently it was used.
  ASSERT_NE(cache.find(0), nullptr);
  cache.insert(page(100));
  EXPECT_EQ(cache.size(), 100u);
  EXPECT_TRUE(cache.contains(0));
  EXPECT_FALSE(cache.contains(1));
  EXPECT_TRUE(cache.contains(100));
}

TEST(PageCache, BetweenTwentyAndAHundredDropsOnlyLongIdlePages) {
  PageCache cache;
  fillWithSteadyUse(cache, 30);
  // Sequential loading without reuse: each page idles as long as it has lived, so the least
  // recently used one goes at every insertion past 20.
  PageCache oneShot;
  for (PageNumber n = 0; n < 30; ++n) oneShot.insert(page(n));
  EXPECT_EQ(oneShot.size(), 20u);
  EXPECT_EQ(cache.size(), 30u);
  // Page 0 then idles while page 5 is used: idle about 1030 >= 4 x 2460 / 31, so it goes.
  cache.insert(page(30));
  EXPECT_EQ(cache.size(), 31u);
  for (int i = 0; i < 1000; ++i) ASSERT_NE(cache.find(5), nullptr);
  cache.insert(page(31));
  EXPECT_FALSE(cache.contains(0));
  EXPECT_EQ(cache.size(), 31u);
}

// Between 20 and 100 pages the least recently used page goes once its idle time reaches four times
// its age divided by the number cached. Twenty pages used round after round: page 0 is the least
// recently used, idle for the 19 uses of the others, and its age grows by 20 with every round.
TEST(PageCache, TheIdleTimeThatDropsAPageIsFourTimesItsAgeOverTheCount) {
  struct Case {
    int rounds;
    bool dropped;
  };
  const Case cases[] = {
      {4, true},   // idle 19, age 99: 19 >= 4 x 99 / 20 = 19
      {5, false},  // idle 19, age 119: 19 < 4 x 119 / 20 = 23
  };
  for (const Case& c : cases) {
    PageCache cache;
    for (PageNumber n = 0; n < 20; ++n) cache.insert(page(n));
    for (int round = 0; round < c.rounds; ++round) {
      for (PageNumber n = 0; n < 20; ++n) ASSERT_NE(cache.find(n), nullptr);
    }
    cache.insert(page(20));
    EXPECT_EQ(!cache.contains(0), c.dropped) << c.rounds << " rounds";
    EXPECT_EQ(cache.size(), c.dropped ? 20u : 21u) << c.rounds << " rounds";
  }
}

TEST(PageCache, DirtyPagesAreNeverDropped) {
  PageCache cache;
  cache.insert(page(-1));
  cache.setDirty(-1, true);
  for (PageNumber n = 0; n < 300; ++n) cache.insert(page(n));
  EXPECT_TRUE(cache.contains(-1));
  cache.erase(-1);
  EXPECT_FALSE(cache.contains(-1));
  cache.clear();
  EXPECT_EQ(cache.size(), 0u);
}

}  // namespace
}  // namespace vorka::tps
