// Storage for one run of the program.
#include "ui/session_storage.h"

#include <QFile>

#include "data/font_text.h"
#include "generation/generate.h"

namespace vorka::ui {

SessionStorage::SessionStorage(platform::FileSystem& fs) {
  QFile font(QStringLiteral(":/fonts/DEFFONT.txt"));
  if (font.open(QIODevice::ReadOnly)) {
    const QByteArray text = font.readAll();
    std::vector<records::LetterRecord> letters;
    std::string error;
    if (data::parseFontText(std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                            &letters, &error) == 0) {
      fontFiles["DEFFONT.FNT"] = std::move(letters);
    }
  }
  generator = [&fs](const records::MessageRecord& message, const records::SetupRecord& cfg,
                    const records::LetterTable& letters, generation::GenerationState& state) {
    return generation::generateMessageScript(fs, message, cfg, letters, state);
  };
}

}  // namespace vorka::ui
