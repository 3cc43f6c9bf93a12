// Access to the built-in pictures.
#include "ui/pictures.h"

namespace vorka::ui {

QPixmap picture(const QString& name) {
  return QPixmap(QStringLiteral(":/pictures/") + name + QStringLiteral(".png"));
}

QIcon programIcon() {
  QIcon icon;
  icon.addPixmap(picture(QStringLiteral("ICON16")));
  icon.addPixmap(picture(QStringLiteral("ICON32")));
  return icon;
}

}  // namespace vorka::ui
