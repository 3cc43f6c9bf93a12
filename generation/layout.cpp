#include "generation/layout.h"

#include <string>

#include "records/fixed_string.h"

namespace vorka::generation {

using records::isLetter;
using records::substring;

void computeLayout(GenerationState& state, const records::MessageRecord& message,
                   const records::SetupRecord& setup) {
  if (message.ANONYMOUS == 1) {
    state.charactersPerLine = 8;
    state.lineWidth = 35;
    return;
  }
  const int n = setup.NAMELENGTH;
  // n / 5 rounded to the nearest whole number; it never ends in exactly one half.
  const int rounded = (n + 2) / 5;
  state.charactersPerLine = records::wrap8(8 - rounded - 1);
  state.lineWidth = records::wrap8(35 - n - 2);
}

bool takeNextLine(GenerationState& state) {
  const std::string_view remaining = state.remainingText.view();
  if (records::clip(remaining).empty()) return false;
  const long c = state.charactersPerLine;
  if (c < 1 || static_cast<std::size_t>(c) > state.lineText.size()) return false;
  // The line text is at least as wide as any C, so position C is inside it (a space when
  // fewer than C characters remain).
  state.lineText = substring(remaining, 1, c);
  long p = c;
  if (isLetter(state.lineText.view()[static_cast<std::size_t>(c - 1)])) {
    for (long q = c; q >= 1; --q) {
      if (!isLetter(state.lineText.view()[static_cast<std::size_t>(q - 1)])) {
        p = q;
        break;
      }
    }
    const std::string cut(substring(state.lineText.view(), 1, p));
    state.lineText = cut;
  }
  const std::string rest(substring(remaining, p + 1, -1));
  state.remainingText = rest;
  return true;
}

}  // namespace vorka::generation
