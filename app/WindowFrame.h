// A window's outer frame, which a window manager makes known only once it has
// framed the window.
#pragma once

#include <QEvent>
#include <QMargins>
#include <QObject>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <utility>

// Offers every exposure of a window to its handler until the handler says it
// is done. Exposures only: a move or resize that the handler made inside
// the window's own move or resize would be undone by the rest of it.
class WindowWatch : public QObject {
 public:
  WindowWatch(QWindow* window, std::function<bool()> handler) : QObject(window), Handler(std::move(handler)) {
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && Handler()) {
      watched->removeEventFilter(this);
      deleteLater();
    }
    return false;
  }

 private:
  std::function<bool()> Handler;
};

// The window manager's frame around a window's client area, as far as known.
inline QMargins FrameMargins(const QWidget& window) {
  return window.windowHandle() != nullptr ? window.windowHandle()->frameMargins() : QMargins();
}
