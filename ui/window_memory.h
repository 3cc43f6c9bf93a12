// What the windows remember between runs: where each window was last closed and the folder each
// file dialog last chose. It is kept in one settings file that the program names as it starts;
// without one (the tests, unless they name a file of their own) nothing is read or written, and
// every window opens where the toolkit puts it, at its layout's size.
#pragma once

#include <QString>

class QWidget;

namespace vorka::ui {

// The settings file; empty: remember nothing.
void setWindowMemoryFile(const QString& path);
QString windowMemoryFile();

// The window called `window->objectName()` back where it was last closed (its size stays what
// its layout gives); a window never closed before is left where it is.
void restoreWindowPlace(QWidget* window);
void rememberWindowPlace(const QWidget* window);

// The folder the file dialog `dialog` last chose; empty when none.
QString lastDialogFolder(const QString& dialog);
// Remembers the folder of the chosen file `path`.
void rememberDialogFolder(const QString& dialog, const QString& path);

}  // namespace vorka::ui
