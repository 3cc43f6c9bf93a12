// Record bytes shown as text: each byte 0..255 is the character U+0000..U+00FF and back, so no
// byte is ever changed on its way through a window. Characters above U+00FF are refused.
#pragma once

#include <QString>
#include <QValidator>
#include <string>
#include <string_view>

#include "records/fixed_text.h"

namespace vorka::ui {

QString textFromBytes(std::string_view bytes);
// The bytes of `text`. REQUIRES: every character of `text` is at most U+00FF (entries refuse
// others through Latin1Validator); a character above that would otherwise be stored as '?'.
std::string bytesFromText(const QString& text);
bool fitsInBytes(const QString& text);

// The clipped value of a fixed text, as an entry shows it.
template <std::size_t N>
QString textOf(const records::FixedText<N>& field) {
  return textFromBytes(field.clipped());
}

// Refuses any input that holds a character above U+00FF, so typing or pasting such a character
// changes nothing instead of being stored as another byte.
class Latin1Validator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override;
};

}  // namespace vorka::ui
