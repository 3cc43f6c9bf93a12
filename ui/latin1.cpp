// Byte-exact conversion between record texts and Qt strings.
#include "ui/latin1.h"

namespace vorka::ui {

// Maps each byte to the UTF-16 unit of the same number and back, and lets an input field refuse
// text that has no such bytes.
QString textFromBytes(std::string_view bytes) {
  QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Through unsigned char first: where char is signed, byte 0xE9 would otherwise widen to
    // 0xFFE9.
    text[static_cast<qsizetype>(i)] = QChar(static_cast<char16_t>(static_cast<unsigned char>(bytes[i])));
  }
  return text;
}

std::string bytesFromText(const QString& text) {
  std::string bytes(static_cast<std::size_t>(text.size()), '\0');
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i].unicode();
    // Works per UTF-16 unit, so a character beyond U+FFFF gives two question marks.
    bytes[static_cast<std::size_t>(i)] = unit <= 0xFF ? static_cast<char>(unit) : '?';
  }
  return bytes;
}

bool fitsInBytes(const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() > 0xFF) return false;
  }
  return true;
}

QValidator::State Latin1Validator::validate(QString& input, int& /*pos*/) const {
  return fitsInBytes(input) ? Acceptable : Invalid;
}

}  // namespace vorka::ui
