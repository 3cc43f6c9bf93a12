// Window places and dialog folders in a settings file.
#include "ui/window_memory.h"

#include <QFileInfo>
#include <QSettings>
#include <QWidget>
#include <memory>

namespace vorka::ui {
namespace {

// The function-local static is built on first call, and the reference lets the setter write the
// same string that later calls read.
QString& memoryFile() {
  static QString path;
  return path;
}

// Null while no file is named, so each caller tests it first. Every call opens its own QSettings,
// whose destructor writes pending changes as the caller returns.
std::unique_ptr<QSettings> settings() {
  if (memoryFile().isEmpty()) return nullptr;
  return std::make_unique<QSettings>(memoryFile(), QSettings::IniFormat);
}

// An unnamed window would give the bare key "windows/", shared by all such windows, so both
// callers turn back on an empty object name.
QString placeKey(const QWidget* window) {
  return QStringLiteral("windows/") + window->objectName();
}

QString folderKey(const QString& dialog) {
  return QStringLiteral("folders/") + dialog;
}

}  // namespace

void setWindowMemoryFile(const QString& path) {
  memoryFile() = path;
}

QString windowMemoryFile() {
  return memoryFile();
}

void restoreWindowPlace(QWidget* window) {
  const auto stored = settings();
  if (!stored || window->objectName().isEmpty()) return;
  const QByteArray geometry = stored->value(placeKey(window)).toByteArray();
  // Fixed sizes are kept by the window: only its place comes back.
  if (!geometry.isEmpty()) window->restoreGeometry(geometry);
}

void rememberWindowPlace(const QWidget* window) {
  const auto stored = settings();
  if (!stored || window->objectName().isEmpty()) return;
  stored->setValue(placeKey(window), window->saveGeometry());
}

QString lastDialogFolder(const QString& dialog) {
  const auto stored = settings();
  return stored ? stored->value(folderKey(dialog)).toString() : QString();
}

void rememberDialogFolder(const QString& dialog, const QString& path) {
  const auto stored = settings();
  if (!stored) return;
  // Choosing "/data/in/a.txt" stores "/data/in"; a relative path is resolved against the current
  // directory first.
  stored->setValue(folderKey(dialog), QFileInfo(path).absolutePath());
}

}  // namespace vorka::ui
