// Compares a box shown by another process with the box the framework shows
// for an expected caption, text and type, pixel for pixel, on the same X
// server. Arguments: the other box's window id, caption, text (both in code
// page 1251) and the MessageBoxA type. Prints "same", or "different" with the
// two sizes; exit code 0 when the two are the same.
#include <framework/Application.h>
#include <framework/Dialogs.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

QImage Grab(WId window) {
  return QGuiApplication::primaryScreen()->grabWindow(window).toImage().convertToFormat(QImage::Format_RGB32);
}

// Our own box, once it is shown and painted.
QWidget* ShownBox() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible() && window->isModal()) return window;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s window caption text type\n", argv[0]);
    return 2;
  }
  TApplication application(argc, argv);
  const WId theirWindow = std::strtoul(argv[1], nullptr, 0);
  const std::string caption = argv[2];
  const std::string text = argv[3];
  const UINT type = static_cast<UINT>(std::strtoul(argv[4], nullptr, 0));

  // Theirs first: our box would stand over it, both centred on the screen.
  const QImage theirs = Grab(theirWindow);
  QImage ours;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* box = ShownBox();
    if (box == nullptr) return;
    const QWindow* window = box->windowHandle();
    if (!box->isActiveWindow() || window == nullptr || !window->isExposed()) {
      box->activateWindow();
      return;
    }
    // Painted now as the active window, before the server is asked for it.
    box->repaint();
    ours = Grab(box->winId());
    box->close();
  });
  poll.start(50);
  MessageBoxA(nullptr, text.c_str(), caption.c_str(), type);
  poll.stop();

  if (!ours.isNull() && ours == theirs) {
    std::puts("same");
    return 0;
  }
  std::printf("different: theirs %dx%d, ours %dx%d\n", theirs.width(), theirs.height(), ours.width(), ours.height());
  return 1;
}
