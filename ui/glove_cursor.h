// The glove cursor GLOVE.CUR of the font edit window, drawn from its editable source
// resources/ui/glove.txt, which is built into the program.
#pragma once

#include <QCursor>
#include <QImage>
#include <QPoint>
#include <QString>

namespace vorka::ui {

struct CursorPicture {
  QImage image;  // null when the source is malformed
  QPoint hotspot;
};

// Reads the source form: lines starting with "#" are comments; the first other line is
// "hotspot X Y", then rows of equal length whose cells are '.' transparent, 'k' outline,
// 'w' glove, 's' shading, 'c' cuff. Returns a null image for any other form.
CursorPicture parseCursorPicture(const QString& source);

// The glove cursor; the arrow when the built-in source is missing or malformed.
QCursor gloveCursor();

}  // namespace vorka::ui
