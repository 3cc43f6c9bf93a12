// The references for the start-up figure: the least a Qt Widgets program does to show a window,
// empty, or with `--text` holding one line of text (which loads the system's fonts first).
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <cstring>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("bare"));
  if (argc > 1 && std::strcmp(argv[1], "--text") == 0) {
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("A bare window with one line of text."), &window));
  }
  window.resize(400, 300);
  window.show();
  return QApplication::exec();
}
