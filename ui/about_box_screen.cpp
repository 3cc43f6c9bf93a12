// The About box.
#include "ui/about_box_screen.h"

#include <QPushButton>

#include "platform/version.h"
#include "ui/pictures.h"

namespace vorka::ui {

const QString& AboutBoxScreen::nameText() {
  static const QString kText =
      QStringLiteral("VORKA %1: chat banners for Quake").arg(QString::fromLatin1(kVersion));
  return kText;
}

const QString& AboutBoxScreen::moreInfoText() {
  static const QString kText = QStringLiteral("More Info: ") + QStringLiteral("see README.md");
  return kText;
}

const QString& AboutBoxScreen::noticeText() {
  static const QString kText = QStringLiteral("Free software, not made by the makers of Quake.");
  return kText;
}

AboutBoxScreen::AboutBoxScreen(QWidget* parent)
    : DialogScreen(parent, {.pointSize = 10, .widthUnits = 200, .heightUnits = 150, .background = false}) {
  setObjectName(QStringLiteral("ABOUTBOXSCREEN"));
  // No title text of its own; a single space keeps the window system from showing the
  // program's name in its place.
  setWindowTitle(QStringLiteral(" "));
  picture_ = place(new QLabel(this), 0, 0, 200, 150);
  picture_->setObjectName(QStringLiteral("aboutPicture"));
  auto* name = place(new QLabel(nameText(), this), 79, 20);
  name->setObjectName(QStringLiteral("nameText"));
  auto* info = place(new QLabel(moreInfoText(), this), 79, 28);
  info->setObjectName(QStringLiteral("moreInfoText"));
  auto* notice = place(new QLabel(noticeText(), this), 24, 113);
  notice->setObjectName(QStringLiteral("noticeText"));
  auto* ok = new QPushButton(QStringLiteral("Ok"), this);
  ok->setObjectName(QStringLiteral("okButton"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  place(ok, 84, 129);
  afterLayout();
}

void AboutBoxScreen::afterLayout() {
  // ABOUT_BMP is drawn for the window's proportions (4:3) and fitted to the window. Scaled again
  // only when the window's size changes, not at each of the constructor's placement passes.
  if (!picture_ || picture_->pixmap().size() == picture_->size()) return;
  picture_->setPixmap(picture(QStringLiteral("ABOUT_BMP"))
                          .scaled(picture_->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

}  // namespace vorka::ui
