#include "tps/key_entries.h"

#include <optional>
#include <vector>

#include "platform/errors.h"
#include "tps/corruption.h"
#include "tps/keys.h"

namespace vorka::tps {
namespace {

// What one operation changed so far, to undo it when a later key refuses the operation.
class Undo {
 public:
  explicit Undo(const KeyedTable& t) : t_(t) {}

  void inserted(const Record& entry) { steps_.push_back({Step::kInserted, entry, 0, {}}); }
  void removed(const Record& entry) { steps_.push_back({Step::kRemoved, entry, 0, {}}); }
  void statistics(std::uint8_t which, const Statistics& before) {
    steps_.push_back({Step::kStatistics, {}, which, before});
  }

  // Undoes every step, the last first; returns the first failure (the caller then drops the
  // uncommitted changes) or `code`.
  int rollBack(int code) {
    for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) {
      int rc = kOk;
      switch (it->kind) {
        case Step::kInserted:
          rc = t_.store.removeRecord(it->entry.key(), nullptr);
          break;
        case Step::kRemoved:
          rc = t_.store.insertRecord(it->entry);
          break;
        case Step::kStatistics: {
          Statistics* s = nullptr;
          rc = t_.statistics.get(it->which, &s);
          if (rc == kOk) *s = it->before;
          break;
        }
      }
      if (rc != kOk) return rc;
    }
    steps_.clear();
    return code;
  }

 private:
  struct Step {
    enum Kind { kInserted, kRemoved, kStatistics } kind;
    Record entry;
    std::uint8_t which;
    Statistics before;
  };
  const KeyedTable& t_;
  std::vector<Step> steps_;
};

// Raises (or lowers) the count of key `which` by `delta`, noting the old value in `undo`.
int changeCount(const KeyedTable& t, std::uint8_t which, int delta, Undo* undo) {
  Statistics* s = nullptr;
  if (const int rc = t.statistics.get(which, &s)) return rc;
  undo->statistics(which, *s);
  s->count = static_cast<std::uint32_t>(static_cast<std::int64_t>(s->count) + delta);
  t.statistics.touch(which);
  return kOk;
}

bool isKeptInFile(const Key& key) {
  return (key.flags & (kKeyOnDemand | kKeyDynamic)) == 0;
}

// A key without duplicates collides when its entry key (without the record number) exists.
int checkDuplicate(const KeyedTable& t, const Key& key, const Record& entry) {
  if (key.flags & kKeyDuplicates) return kOk;
  std::optional<Record> existing;
  if (const int rc = t.store.find(entry.key(), &existing)) return rc;
  return existing ? kCreatesDuplicateKey : kOk;
}

int entryOf(const KeyedTable& t, std::size_t k, ByteSpan image, std::uint32_t recordNumber,
            std::optional<Record>* entry) {
  if (buildKeyEntry(t.table, t.declaration, k, t.collation, image, recordNumber, entry) != kNoCorruption) {
    return kFileSystemError;  // an entry above the record limit: refused before anything is stored
  }
  return kOk;
}

}  // namespace

int addKeyEntries(const KeyedTable& t, ByteSpan image, std::uint32_t recordNumber) {
  Undo undo(t);
  for (std::size_t k = 0; k < t.declaration.keys.size(); ++k) {
    const Key& key = t.declaration.keys[k];
    const auto which = static_cast<std::uint8_t>(k);
    if (key.flags & kKeyOnDemand) {
      Statistics* s = nullptr;
      if (const int rc = t.statistics.get(which, &s)) return undo.rollBack(rc);
      if (s->auxiliary == 0 || recordNumber < s->auxiliary) {
        undo.statistics(which, *s);
        s->auxiliary = recordNumber;
        t.statistics.touch(which);
      }
      continue;
    }
    if (!isKeptInFile(key)) continue;
    std::optional<Record> entry;
    if (const int rc = entryOf(t, k, image, recordNumber, &entry)) return undo.rollBack(rc);
    if (!entry) continue;
    if (const int rc = checkDuplicate(t, key, *entry)) return undo.rollBack(rc);
    if (const int rc = t.store.insertRecord(*entry)) return rc;
    undo.inserted(*entry);
    if (const int rc = changeCount(t, which, +1, &undo)) return undo.rollBack(rc);
  }
  return kOk;
}

int removeKeyEntries(const KeyedTable& t, ByteSpan image, std::uint32_t recordNumber) {
  Undo undo(t);  // nothing is refused here; the undo log only carries the counts' old values
  for (std::size_t k = 0; k < t.declaration.keys.size(); ++k) {
    if (!isKeptInFile(t.declaration.keys[k])) continue;
    std::optional<Record> entry;
    if (const int rc = entryOf(t, k, image, recordNumber, &entry)) return rc;
    if (!entry) continue;
    std::optional<Record> stored;
    if (const int rc = t.store.find(entry->key(), &stored)) return rc;
    if (!stored || stored->bytes != entry->bytes) continue;
    if (const int rc = t.store.removeRecord(entry->key(), nullptr)) return rc;
    if (const int rc = changeCount(t, static_cast<std::uint8_t>(k), -1, &undo)) return rc;
  }
  return kOk;
}

int changeKeyEntries(const KeyedTable& t, ByteSpan oldImage, ByteSpan newImage, std::uint32_t recordNumber) {
  Undo undo(t);
  for (std::size_t k = 0; k < t.declaration.keys.size(); ++k) {
    const Key& key = t.declaration.keys[k];
    const auto which = static_cast<std::uint8_t>(k);
    if (!isKeptInFile(key)) continue;
    std::optional<Record> before;
    std::optional<Record> after;
    if (const int rc = entryOf(t, k, oldImage, recordNumber, &before)) return undo.rollBack(rc);
    if (const int rc = entryOf(t, k, newImage, recordNumber, &after)) return undo.rollBack(rc);
    if (before && after && before->bytes == after->bytes) continue;
    int delta = 0;
    // The old entry is only removed when it is this record's (found with its record number).
    std::optional<Record> stored;
    if (before) {
      if (const int rc = t.store.find(before->key(), &stored)) return undo.rollBack(rc);
      if (stored && stored->bytes != before->bytes) stored.reset();
    }
    if (after) {
      // An entry key equal to the old one is this record's own entry, not a duplicate.
      const bool sameKey = stored && compareKeys(stored->key(), after->key()) == 0;
      if (!sameKey) {
        if (const int rc = checkDuplicate(t, key, *after)) return undo.rollBack(rc);
      }
      if (stored) {
        if (const int rc = t.store.removeRecord(stored->key(), nullptr)) return rc;
        undo.removed(*stored);
        --delta;
        stored.reset();
      }
      if (const int rc = t.store.insertRecord(*after)) return rc;
      undo.inserted(*after);
      ++delta;
    }
    if (stored) {
      if (const int rc = t.store.removeRecord(stored->key(), nullptr)) return rc;
      undo.removed(*stored);
      --delta;
    }
    if (delta != 0) {
      if (const int rc = changeCount(t, which, delta, &undo)) return undo.rollBack(rc);
    }
  }
  return kOk;
}

}  // namespace vorka::tps
