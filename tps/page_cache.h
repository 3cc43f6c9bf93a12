// The cache of decoded pages: least-recently-used order with a use clock that counts page
// accesses, and lookup by page number through 100 hash buckets.
//
// Drop rule, applied before each insertion: nothing is dropped while fewer than 20 pages are
// cached; with 100 or more the least recently used clean page is dropped; in between it is
// dropped only when (clock - its last use) >= 4 x (clock - its load time) / number cached.
// Dirty pages are never dropped.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "tps/page.h"

namespace vorka::tps {

class PageCache {
 public:
  static constexpr std::size_t kBucketCount = 100;
  static constexpr std::size_t kKeepAtLeast = 20;
  static constexpr std::size_t kDropAbove = 100;

  PageCache() = default;
  PageCache(const PageCache&) = delete;
  PageCache& operator=(const PageCache&) = delete;
  ~PageCache();

  // The cached page `number`, or nullptr; a hit counts as a use (moves it to the front).
  [[nodiscard]] std::shared_ptr<Page> find(PageNumber number);
  // Caches `page` under page->number, replacing an entry of that number; may first drop one
  // clean page by the rule above. Counts as a use.
  void insert(std::shared_ptr<Page> page);
  void erase(PageNumber number);
  void clear();
  // Marks a cached page dirty (never dropped) or clean again. No effect when not cached.
  void setDirty(PageNumber number, bool dirty);
  [[nodiscard]] std::size_t size() const { return count_; }
  [[nodiscard]] bool contains(PageNumber number) const;

 private:
  struct Entry;
  [[nodiscard]] Entry* lookup(PageNumber number) const;
  void touch(Entry* entry);
  void unlinkLru(Entry* entry);
  void remove(Entry* entry);
  void dropOne();
  static std::size_t bucketOf(PageNumber number);

  std::array<Entry*, kBucketCount> buckets_{};
  Entry* mostRecent_ = nullptr;
  Entry* leastRecent_ = nullptr;
  std::size_t count_ = 0;
  std::uint64_t clock_ = 0;
};

}  // namespace vorka::tps
