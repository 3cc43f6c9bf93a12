// How the windows tell the user about a file operation that failed or did something unexpected
// (a list written under another name): one warning box with a caption naming the operation.
#pragma once

#include <QString>

#include "ui/prompter.h"
#include "ui/storage.h"

namespace vorka::ui {

// The text of the box: the result's notice, or the fixed text of its code.
QString noticeText(const data::Outcome& result);

// Shows a warning with `failedCaption` when the result is an error, or with `noticeCaption`
// when it succeeded with a notice; shows nothing for a plain success. A save that failed only
// after its data were made durable is shown with `incompleteCaption` when one is given, or with
// `completedCaption` when the save's own access completed the file all the same.
void reportStorage(Prompter& prompter, QWidget* parent, const data::Outcome& result,
                   const QString& failedCaption, const QString& noticeCaption,
                   const QString& incompleteCaption = {}, const QString& completedCaption = {});

}  // namespace vorka::ui
