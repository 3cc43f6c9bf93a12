// Line layout: how much of a message fits on one chat line, and the word wrap that cuts the
// remaining text into lines.
#pragma once

#include "generation/generation_state.h"
#include "records/records.h"

namespace vorka::generation {

// The largest NAMELENGTH that leaves a usable layout for a message that is not anonymous.
inline constexpr int kMaxUsableNameLength = 32;

// Sets characters per line and line width: 8 and 35 for an anonymous message, otherwise
// 8 - round(N / 5) - 1 and 33 - N for the setup's NAMELENGTH N.
// REQUIRES: N <= kMaxUsableNameLength unless the message is anonymous (larger values wrap to
// 8 bits as stored and give no usable layout; the generate operation refuses them).
void computeLayout(GenerationState& state, const records::MessageRecord& message,
                   const records::SetupRecord& setup);

// Moves the next line of the remaining text into the line text, cutting at the last non-letter
// when the cut would fall inside a word. Returns false, changing nothing, when the clipped
// remaining text is empty. A characters per line of 0, or wider than the line text, gives no usable layout:
// it takes nothing and returns false.
bool takeNextLine(GenerationState& state);

}  // namespace vorka::generation
