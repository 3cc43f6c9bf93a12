/*
 * Keeps the glyphs of a font in one vector sorted by letter byte; the constructor and add() both
 * leave equal letters in arrival order, so the binary search in find() lands on the earliest.
 */
#include "records/letter_table.h"

#include <algorithm>

namespace vorka::records {
namespace {

// Unsigned, so that code 200 sorts after 'Z' (90) even where char is signed; sort, insert and
// search must share this order.
unsigned char key(const LetterRecord& row) {
  return static_cast<unsigned char>(row.LETTER.data()[0]);
}

}  // namespace

LetterTable::LetterTable(std::span<const LetterRecord> rowsInFileOrder) {
  rows_.assign(rowsInFileOrder.begin(), rowsInFileOrder.end());
  std::stable_sort(rows_.begin(), rows_.end(),
                   [](const LetterRecord& a, const LetterRecord& b) { return key(a) < key(b); });
}

void LetterTable::add(const LetterRecord& row) {
  const auto at = std::upper_bound(rows_.begin(), rows_.end(), key(row),
                                   [](unsigned char k, const LetterRecord& r) { return k < key(r); });
  rows_.insert(at, row);
}

const LetterRecord* LetterTable::find(char letter) const {
  const auto k = static_cast<unsigned char>(letter);
  const auto at = std::lower_bound(rows_.begin(), rows_.end(), k,
                                   [](const LetterRecord& r, unsigned char want) { return key(r) < want; });
  // lower_bound stops at the first row not below k, which may hold a later letter.
  if (at == rows_.end() || key(*at) != k) return nullptr;
  return &*at;
}

}  // namespace vorka::records
