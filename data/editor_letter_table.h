// The font editor's letter table (ELQ): the font being edited, in ascending byte order of LETTER,
// with the one buffer record through which entries are looked up, added and replaced.
#pragma once

#include <cstddef>
#include <vector>

#include "records/records.h"

namespace vorka::data {

class EditorLetterTable {
 public:
  // ENSURELETTER: puts `letter` into the buffer and selects its entry, the first whose LETTER is
  // that byte (exact equality: "a" is not "A"). When there is none, the buffer becomes the letter
  // with a blank glyph (bounds 0 and 0, rows of spaces) and is added at its place in LETTER order.
  // Either way the buffer then holds the letter's entry and replace() writes to that entry.
  void ensureLetter(char letter);
  // Writes the buffer back into the entry ensureLetter() selected last; does nothing when no
  // entry is selected (before any ensureLetter, after empty()).
  void replace();
  // Removes every entry.
  void empty();

  // Appends an entry as read from a font file, without looking for its letter: a file's entries
  // stay as read, duplicates included. Call sortByLetter() after the last one.
  void appendAsRead(const records::LetterRecord& entry);
  // Stable sort ascending by LETTER (byte order): duplicates keep their file order.
  void sortByLetter();

  records::LetterRecord& buffer() { return buffer_; }
  const records::LetterRecord& buffer() const { return buffer_; }
  const std::vector<records::LetterRecord>& entries() const { return entries_; }
  std::size_t size() const { return entries_.size(); }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  std::vector<records::LetterRecord> entries_;
  records::LetterRecord buffer_;
  std::size_t selected_ = kNone;
};

}  // namespace vorka::data
