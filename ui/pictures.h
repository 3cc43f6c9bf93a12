// The program's pictures, drawn at build time from the sources in resources/ui and built into
// the binary as raw pixels: BGRND_BMP, ABOUT_BMP, SMALLnnn_BMP and the icon.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

namespace vorka::ui {

// The picture of that name ("BGRND_BMP", "SMALL132_BMP"); a null pixmap for an unknown name.
QPixmap picture(const QString& name);
// The same picture as an image over the built-in pixels (RGB32, or ARGB32 for the icons).
QImage pictureImage(const QString& name);
QIcon programIcon();

}  // namespace vorka::ui
