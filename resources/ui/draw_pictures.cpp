// Draws the program's pictures from their text sources: the 58 character pictures of the Quake
// character chart (charset.txt), the About picture (about.txt), the background and the icon
// (icon.txt). Run at build time: draw_pictures <source dir> <output dir>. Each picture is written
// as NAME.png (compared with the built-in pixels by the tests) and all of them as raw pixels into
// picture_data.cpp, which the program is built with: it shows them without decoding an image
// file. The icon is also drawn at the sizes of the desktop's icon theme, which are installed.
#include <QColor>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

QStringList readLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    std::fprintf(stderr, "draw_pictures: cannot read %s\n", qPrintable(path));
    return {};
  }
  QStringList lines;
  QTextStream in(&file);
  while (!in.atEnd()) {
    const QString line = in.readLine();
    // A comment opens with "# "; a picture row never holds a space after its first cell.
    if (!line.startsWith(QStringLiteral("# "))) lines.append(line);
  }
  return lines;
}

// The pictures drawn so far, by name, in the order they were drawn.
struct Picture {
  QString name;
  QImage image;
};
std::vector<Picture> drawn;

bool save(const QImage& image, const QString& outDir, const QString& name) {
  drawn.push_back({name, image});
  const QString path = outDir + QLatin1Char('/') + name + QStringLiteral(".png");
  if (image.save(path, "PNG")) return true;
  std::fprintf(stderr, "draw_pictures: cannot write %s\n", qPrintable(path));
  return false;
}

// picture_data.cpp: every picture as 32-bit pixels, 0xAARRGGBB, row after row, in the format the
// program's pixmaps are made from: opaque pictures as RGB32 (alpha always 0xff), the icons with
// their transparency as ARGB32.
bool writeSource(const QString& outDir) {
  const QString path = outDir + QStringLiteral("/picture_data.cpp");
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
    std::fprintf(stderr, "draw_pictures: cannot write %s\n", qPrintable(path));
    return false;
  }
  QTextStream out(&file);
  out << "// Written by draw_pictures from resources/ui: the program's pictures as raw pixels.\n"
         "#include \"ui/picture_data.h\"\n\n"
         "namespace vorka::ui {\nnamespace {\n\n";
  for (const Picture& picture : drawn) {
    const bool alpha = picture.image.hasAlphaChannel();
    const QImage image = picture.image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    out << "const std::uint32_t k" << picture.name << "[] = {";
    int column = 0;
    for (int y = 0; y < image.height(); ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        const QRgb pixel = alpha ? row[x] : (row[x] | 0xff000000u);
        out << (column++ % 8 == 0 ? "\n   " : "") << " 0x"
            << QString::number(pixel, 16).rightJustified(8, QLatin1Char('0')) << ',';
      }
    }
    out << "\n};\n\n";
  }
  out << "const PictureData kPictures[] = {\n";
  for (const Picture& picture : drawn) {
    out << "    {\"" << picture.name << "\", " << picture.image.width() << ", " << picture.image.height()
        << ", " << (picture.image.hasAlphaChannel() ? "true" : "false") << ", k" << picture.name << "},\n";
  }
  out << "};\n\n}  // namespace\n\n"
         "std::span<const PictureData> pictureData() {\n  return kPictures;\n}\n\n"
         "}  // namespace vorka::ui\n";
  out.flush();
  if (out.status() == QTextStream::Ok && file.error() == QFileDevice::NoError) return true;
  std::fprintf(stderr, "draw_pictures: cannot write %s\n", qPrintable(path));
  return false;
}

// Ink and shade of the three colours of the chart.
struct Colours {
  QColor ink, shade;
};
const QHash<QString, Colours>& palette() {
  static const QHash<QString, Colours> colours{
      {QStringLiteral("white"), {QColor(0xd8, 0xd4, 0xcc), QColor(0x80, 0x7c, 0x74)}},
      {QStringLiteral("gold"), {QColor(0xf0, 0xc0, 0x48), QColor(0x98, 0x70, 0x20)}},
      {QStringLiteral("brown"), {QColor(0xc0, 0x70, 0x40), QColor(0x70, 0x3c, 0x20)}},
  };
  return colours;
}

bool drawCharset(const QString& sourceDir, const QString& outDir) {
  const QStringList lines = readLines(sourceDir + QStringLiteral("/charset.txt"));
  QHash<QString, QStringList> rowsOf;
  int count = 0;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QStringList words = lines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 3 || words[0] != QStringLiteral("glyph")) continue;
    const QString code = words[1];
    const auto colours = palette().constFind(words[2]);
    if (colours == palette().constEnd()) {
      std::fprintf(stderr, "draw_pictures: unknown colour %s\n", qPrintable(words[2]));
      return false;
    }
    QStringList rows;
    if (words.size() == 5 && words[3] == QStringLiteral("=")) {
      rows = rowsOf.value(words[4]);
    } else {
      rows = lines.mid(i + 1, 8);
    }
    if (rows.size() != 8) {
      std::fprintf(stderr, "draw_pictures: glyph %s needs 8 rows\n", qPrintable(code));
      return false;
    }
    rowsOf.insert(code, rows);
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor(0x20, 0x1c, 0x18));
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8 && x < rows[y].size(); ++x) {
        const QChar cell = rows[y][x];
        if (cell == QLatin1Char('.')) continue;
        const QColor colour = cell == QLatin1Char('+') ? colours->shade : colours->ink;
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx) image.setPixelColor(2 * x + dx, 2 * y + dy, colour);
      }
    }
    if (!save(image, outDir, QStringLiteral("SMALL") + code + QStringLiteral("_BMP"))) return false;
    ++count;
  }
  return count == 58;
}

// A small deterministic generator, so that every build draws the same pictures.
struct Noise {
  std::uint32_t state = 12345;
  int next(int range) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) % static_cast<std::uint32_t>(range));
  }
};

QImage drawBackground() {
  // A pale, grainy stone: light enough for black and blue texts; the grain has no direction, so
  // the tiles meet without a visible seam.
  QImage image(131, 114, QImage::Format_RGB32);
  Noise noise;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const int grain = noise.next(13) - 6;
      const int fleck = noise.next(97) == 0 ? -18 : 0;
      image.setPixelColor(x, y, QColor(214 + grain + fleck, 208 + grain + fleck, 194 + grain + fleck));
    }
  }
  return image;
}

void drawBlock(QPainter& painter, const QRect& cell, const QColor& face) {
  painter.fillRect(cell, face);
  painter.fillRect(QRect(cell.left(), cell.top(), cell.width(), 2), face.lighter(140));
  painter.fillRect(QRect(cell.left(), cell.top(), 2, cell.height()), face.lighter(140));
  painter.fillRect(QRect(cell.left(), cell.bottom() - 1, cell.width(), 2), face.darker(170));
  painter.fillRect(QRect(cell.right() - 1, cell.top(), 2, cell.height()), face.darker(170));
}

bool drawAbout(const QString& sourceDir, const QString& outDir) {
  const QStringList lines = readLines(sourceDir + QStringLiteral("/about.txt"));
  QList<QStringList> letters;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (lines[i].startsWith(QStringLiteral("letter "))) letters.append(lines.mid(i + 1, 4));
  }
  if (letters.size() != 5) {
    std::fprintf(stderr, "draw_pictures: about.txt needs the five letters of the name\n");
    return false;
  }
  // 400 x 300: parchment above and below (the About texts sit there), a dark band with the name
  // drawn in blocks the way the program draws a banner.
  QImage image(400, 300, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.fillRect(image.rect(), QColor(0xec, 0xe2, 0xc8));
  const QRect band(0, 86, 400, 120);
  for (int y = band.top(); y <= band.bottom(); ++y) {
    const int t = (y - band.top()) * 40 / band.height();
    painter.fillRect(QRect(0, y, 400, 1), QColor(0x3a - t / 2, 0x2a - t / 2, 0x1e - t / 3));
  }
  painter.fillRect(QRect(0, band.top() - 3, 400, 3), QColor(0x9a, 0x6a, 0x30));
  painter.fillRect(QRect(0, band.bottom() + 1, 400, 3), QColor(0x9a, 0x6a, 0x30));
  const int cell = 12;
  int columns = 0;
  for (const QStringList& letter : letters) {
    int width = 0;
    for (const QString& row : letter) width = std::max<int>(width, static_cast<int>(row.size()));
    columns += width + 1;
  }
  columns -= 1;
  int left = (400 - columns * cell) / 2;
  const int top = band.top() + (band.height() - 4 * cell) / 2;
  for (const QStringList& letter : letters) {
    int width = 0;
    for (int r = 0; r < 4; ++r) {
      const QString& row = letter[r];
      width = std::max<int>(width, static_cast<int>(row.size()));
      for (int c = 0; c < row.size(); ++c) {
        if (row[c] == QLatin1Char('X'))
          drawBlock(painter, QRect(left + c * cell, top + r * cell, cell - 1, cell - 1),
                    QColor(0xe8, 0xb0, 0x40));
      }
    }
    left += (width + 1) * cell;
  }
  painter.end();
  return save(image, outDir, QStringLiteral("ABOUT_BMP"));
}

// The icon's 16 x 16 cells, each drawn as `scale` x `scale` pixels.
QImage drawIconAt(const QStringList& rows, int scale) {
  const QHash<QChar, QColor> colours{{QLatin1Char('k'), QColor(0x30, 0x20, 0x10)},
                                     {QLatin1Char('w'), QColor(0xfa, 0xf4, 0xe4)},
                                     {QLatin1Char('g'), QColor(0xe0, 0xa0, 0x30)},
                                     {QLatin1Char('s'), QColor(0x90, 0x58, 0x18)}};
  QImage image(16 * scale, 16 * scale, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16 && x < rows[y].size(); ++x) {
      const auto colour = colours.constFind(rows[y][x]);
      if (colour == colours.constEnd()) continue;
      for (int dy = 0; dy < scale; ++dy)
        for (int dx = 0; dx < scale; ++dx) image.setPixelColor(scale * x + dx, scale * y + dy, *colour);
    }
  }
  return image;
}

// The window icon at 16 and 32 pixels (built into the program), and the desktop's icon theme
// files hicolor/NxN/apps/vorka.png at every size a desktop commonly asks for.
bool drawIcon(const QString& sourceDir, const QString& outDir) {
  const QStringList rows = readLines(sourceDir + QStringLiteral("/icon.txt"));
  if (rows.size() < 16) {
    std::fprintf(stderr, "draw_pictures: icon.txt needs 16 rows\n");
    return false;
  }
  for (const int scale : {1, 2}) {
    if (!save(drawIconAt(rows, scale), outDir, QStringLiteral("ICON%1").arg(16 * scale))) return false;
  }
  for (const int scale : {1, 2, 3, 4, 8, 16}) {
    const QString size = QStringLiteral("%1x%1").arg(16 * scale);
    const QString dir = outDir + QStringLiteral("/hicolor/") + size + QStringLiteral("/apps");
    const QString path = dir + QStringLiteral("/vorka.png");
    if (!QDir().mkpath(dir) || !drawIconAt(rows, scale).save(path, "PNG")) {
      std::fprintf(stderr, "draw_pictures: cannot write %s\n", qPrintable(path));
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: draw_pictures <source dir> <output dir>\n");
    return 2;
  }
  const QString sourceDir = QString::fromLocal8Bit(argv[1]);
  const QString outDir = QString::fromLocal8Bit(argv[2]);
  const bool ok = drawCharset(sourceDir, outDir) && drawAbout(sourceDir, outDir) &&
                  save(drawBackground(), outDir, QStringLiteral("BGRND_BMP")) &&
                  drawIcon(sourceDir, outDir) && writeSource(outDir);
  return ok ? 0 : 1;
}
