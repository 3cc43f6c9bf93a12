/*
 * Keeps letter entries in a vector with one buffer and the index of the selected entry.
 * ensureLetter finds or inserts an entry and loads the buffer, the caller edits the buffer, and
 * replace copies it back. Loading a font is a separate path: append every entry, then sort, since
 * insertion relies on ascending order.
 */
#include "data/editor_letter_table.h"

#include <algorithm>

namespace vorka::data {
namespace {

// Unsigned, so that letters above 127 sort after ASCII.
unsigned char letterOf(const records::LetterRecord& entry) {
  return static_cast<unsigned char>(entry.LETTER.view()[0]);
}

}  // namespace

void EditorLetterTable::ensureLetter(char letter) {
  const auto byte = static_cast<unsigned char>(letter);
  const auto found = std::find_if(entries_.begin(), entries_.end(),
                                  [byte](const records::LetterRecord& e) { return letterOf(e) == byte; });
  if (found != entries_.end()) {
    selected_ = static_cast<std::size_t>(found - entries_.begin());
    buffer_ = *found;
    return;
  }
  buffer_ = records::LetterRecord{};
  buffer_.LETTER = std::string_view(&letter, 1);
  const auto place = std::find_if(entries_.begin(), entries_.end(),
                                  [byte](const records::LetterRecord& e) { return letterOf(e) > byte; });
  // Taken as an index before the insert, which invalidates iterators; the new entry lands at that
  // same index.
  selected_ = static_cast<std::size_t>(place - entries_.begin());
  entries_.insert(place, buffer_);
}

void EditorLetterTable::replace() {
  if (selected_ < entries_.size()) entries_[selected_] = buffer_;
}

void EditorLetterTable::empty() {
  entries_.clear();
  selected_ = kNone;
}

void EditorLetterTable::appendAsRead(const records::LetterRecord& entry) {
  entries_.push_back(entry);
  selected_ = kNone;
}

void EditorLetterTable::sortByLetter() {
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const records::LetterRecord& a, const records::LetterRecord& b) {
                     return letterOf(a) < letterOf(b);
                   });
  // Sorting moves entries, so an old index could point replace() at another letter.
  selected_ = kNone;
}

}  // namespace vorka::data
