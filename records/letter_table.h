// The letter table through which generation draws a message: the glyphs of one font, held in
// ascending byte order of LETTER and looked up by exact byte equality.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "records/records.h"

namespace vorka::records {

class LetterTable {
 public:
  LetterTable() = default;
  // The table of `rowsInFileOrder`, sorted as if appended in that order and then stably sorted.
  explicit LetterTable(std::span<const LetterRecord> rowsInFileOrder);

  // Appends one row read from a font file. The rows stay ordered by LETTER; a row whose letter is
  // already present goes after the earlier ones, so the first row of a letter in file order is
  // the one find() returns (append in file order, then a stable sort, gives the same table).
  void add(const LetterRecord& row);
  void clear() { rows_.clear(); }

  // The first row whose LETTER is `letter` (case sensitive, a space like any other byte), or
  // nullptr when the letter is missing. The pointer lives until the table is next changed.
  const LetterRecord* find(char letter) const;

  std::size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  const std::vector<LetterRecord>& rows() const { return rows_; }

 private:
  std::vector<LetterRecord> rows_;
};

}  // namespace vorka::records
