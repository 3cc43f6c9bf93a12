// Small message and setup records for the window tests.
#pragma once

#include <string_view>

#include "records/records.h"

namespace vorka::ui::testing {

// A new message (the form's defaults) with `text` and `script`.
inline records::MessageRecord message(std::string_view text, std::string_view script) {
  records::MessageRecord m = records::MessageRecord::newMessageDefaults();
  m.MESSAGETEXT = text;
  m.SCRIPTNAME = script;
  return m;
}

// Field-by-field equality of two messages, bytes of the texts included.
inline bool sameMessage(const records::MessageRecord& a, const records::MessageRecord& b) {
  return a.toBytes() == b.toBytes();
}

}  // namespace vorka::ui::testing
