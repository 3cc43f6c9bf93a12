/*
 * Keeps each cached page in one heap entry that sits both in a hash chain, for lookup by number,
 * and in a doubly linked use list, for choosing what to drop. Hits and insertions pass through
 * touch, which advances the clock and moves the entry to the front. Removal goes through remove,
 * which takes the entry out of both structures before deleting it; callers that hold the shared
 * page keep it alive.
 */
#include "tps/page_cache.h"

namespace vorka::tps {

struct PageCache::Entry {
  std::shared_ptr<Page> page;
  PageNumber number = 0;
  std::uint64_t loaded = 0;
  std::uint64_t lastUse = 0;
  bool dirty = false;
  Entry* newer = nullptr;  // towards the most recently used
  Entry* older = nullptr;  // towards the least recently used
  Entry* nextInBucket = nullptr;
};

PageCache::~PageCache() {
  clear();
}

std::size_t PageCache::bucketOf(PageNumber number) {
  // Unsigned conversion keeps the index in range for negative numbers: -1 becomes 2^64 - 1 and
  // lands in bucket 15.
  const auto n = static_cast<std::uint64_t>(number);
  return static_cast<std::size_t>(n % kBucketCount);
}

PageCache::Entry* PageCache::lookup(PageNumber number) const {
  for (Entry* e = buckets_[bucketOf(number)]; e != nullptr; e = e->nextInBucket) {
    if (e->number == number) return e;
  }
  return nullptr;
}

bool PageCache::contains(PageNumber number) const {
  return lookup(number) != nullptr;
}

void PageCache::unlinkLru(Entry* e) {
  if (e->newer)
    e->newer->older = e->older;
  else
    mostRecent_ = e->older;
  if (e->older)
    e->older->newer = e->newer;
  else
    leastRecent_ = e->newer;
  e->newer = e->older = nullptr;
}

void PageCache::touch(Entry* e) {
  e->lastUse = ++clock_;
  if (mostRecent_ == e) return;
  // A new entry has no links yet; unlinking it would clear both list ends and lose the list.
  if (e->newer || e->older || leastRecent_ == e) unlinkLru(e);
  e->older = mostRecent_;
  if (mostRecent_) mostRecent_->newer = e;
  mostRecent_ = e;
  if (!leastRecent_) leastRecent_ = e;
}

void PageCache::remove(Entry* e) {
  unlinkLru(e);
  Entry** link = &buckets_[bucketOf(e->number)];
  while (*link != e) link = &(*link)->nextInBucket;
  *link = e->nextInBucket;
  --count_;
  delete e;
}

std::shared_ptr<Page> PageCache::find(PageNumber number) {
  Entry* e = lookup(number);
  if (!e) return nullptr;
  touch(e);
  return e->page;
}

void PageCache::dropOne() {
  if (count_ < kKeepAtLeast) return;
  Entry* victim = leastRecent_;
  while (victim && victim->dirty) victim = victim->newer;
  if (!victim) return;
  if (count_ < kDropAbove) {
    const std::uint64_t idle = clock_ - victim->lastUse;
    const std::uint64_t age = clock_ - victim->loaded;
    // With 50 pages, age 500 and idle 30, the limit is 4 * 500 / 50 = 40, so the page stays; from
    // idle 40 it goes.
    if (idle < 4 * age / count_) return;
  }
  remove(victim);
}

void PageCache::insert(std::shared_ptr<Page> page) {
  const PageNumber number = page->number;
  if (Entry* existing = lookup(number)) {
    existing->page = std::move(page);
    touch(existing);
    return;
  }
  dropOne();
  auto* e = new Entry;
  e->page = std::move(page);
  e->number = number;
  // touch below advances the clock to this same value, so a new entry starts with load time equal
  // to last use.
  e->loaded = clock_ + 1;
  Entry*& head = buckets_[bucketOf(number)];
  e->nextInBucket = head;
  head = e;
  ++count_;
  touch(e);
}

void PageCache::erase(PageNumber number) {
  if (Entry* e = lookup(number)) remove(e);
}

void PageCache::clear() {
  while (leastRecent_) remove(leastRecent_);
  // Restarting the clock is sound only with no entries left, since older use times would make the
  // unsigned differences in dropOne wrap.
  clock_ = 0;
}

void PageCache::setDirty(PageNumber number, bool dirty) {
  if (Entry* e = lookup(number)) e->dirty = dirty;
}

}  // namespace vorka::tps
