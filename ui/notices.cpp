// Warnings about file operations.
#include "ui/notices.h"

#include "platform/errors.h"
#include "ui/latin1.h"

namespace vorka::ui {

// A notice wins even when the code is an error, so a specific message replaces the fixed text of
// the code.
QString noticeText(const data::Outcome& result) {
  if (!result.notice.empty()) return QString::fromStdString(result.notice);
  const std::string_view text = errorText(result.code);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void reportStorage(Prompter& prompter, QWidget* parent, const data::Outcome& result,
                   const QString& failedCaption, const QString& noticeCaption,
                   const QString& incompleteCaption, const QString& completedCaption) {
  // Must be tested before the plain failure, which would also match. Without an incompleteCaption
  // a failed result goes to failedCaption even when its data were saved, and completedCaption is
  // then not used at all.
  if (result.code != kOk && result.saved && !incompleteCaption.isEmpty()) {
    const bool completed = result.completed && !completedCaption.isEmpty();
    prompter.warn(parent, completed ? completedCaption : incompleteCaption, noticeText(result));
  } else if (result.code != kOk) {
    prompter.warn(parent, failedCaption, noticeText(result));
  } else if (!result.notice.empty()) {
    prompter.warn(parent, noticeCaption, noticeText(result));
  }
}

}  // namespace vorka::ui
