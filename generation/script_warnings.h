// What the user should hear about scripts that were written: a script too large for the game
// to run, and characters of the message that the font cannot draw. The scripts are written as
// they are either way; these only say what the game will do with them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "generation/generate.h"
#include "records/letter_table.h"
#include "records/records.h"

namespace vorka::generation {

// A classic engine's command buffer holds 8192 bytes: a larger script is not run whole.
inline constexpr std::uint64_t kClassicScriptLimit = 8192;
// darkplaces refuses a script of this many bytes or more.
inline constexpr std::uint64_t kDarkplacesScriptLimit = 640 * 1024;

// The warnings about the scripts of a successful `result` of `message`, one line each, in this
// order: scripts above kClassicScriptLimit, scripts of kDarkplacesScriptLimit or more, and the
// characters of the message that `letters`, read from the font `fontName`, holds no glyph for.
// A font that could not be read is reported by the caller: pass an empty `fontName` to leave
// the glyphs out. A space is not counted: a missing one leaves the gap a space should.
std::vector<std::string> scriptWarnings(const GenerationResult& result, const records::MessageRecord& message,
                                        const records::LetterTable& letters, std::string_view fontName);

}  // namespace vorka::generation
