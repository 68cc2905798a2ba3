#include <framework/TrayIcon.h>

#include <framework/Application.h>
#include <framework/Text.h>

#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QWidget>

#include <vector>

namespace {

// A hint must fit the notification area's tooltip of 64 characters with its
// terminating zero.
constexpr size_t kHintLimit = 64;

// The mouse messages that one activation of the icon stands for, in the
// order a click sends them.
std::vector<TTrayIconMessage> MessagesOf(QSystemTrayIcon::ActivationReason reason) {
  switch (reason) {
    case QSystemTrayIcon::Trigger:
      return {imMouseDown, imMouseUp, imLeftClickUp, imClick};
    case QSystemTrayIcon::DoubleClick:
      return {imLeftDoubleClick, imDoubleClick};
    case QSystemTrayIcon::Context:
      return {imMouseDown, imMouseUp, imRightClickUp};
    case QSystemTrayIcon::MiddleClick:
      return {imMouseDown, imMouseUp};
    case QSystemTrayIcon::Unknown:
      break;
  }
  return {};
}

}  // namespace

TTrayIcon::TTrayIcon(QObject* owner) : QObject(owner), Icon(new QSystemTrayIcon(this)) {
  connect(Icon, &QSystemTrayIcon::activated, this,
          framework::Handler([this](QSystemTrayIcon::ActivationReason reason) { Activated(reason); }));
  // The icon's window is Qt's own and made anew whenever the icon is shown,
  // so its events are watched application-wide.
  qApp->installEventFilter(this);
}

void TTrayIcon::SetVisible(bool visible) {
  if (visible && !QSystemTrayIcon::isSystemTrayAvailable())
    throw Exception("Cannot Create System Shell Notification Icon");
  Icon->setVisible(visible);
  IsVisible = visible;
}

void TTrayIcon::SetHint(const std::string& hint) {
  if (hint.size() >= kHintLimit) return;
  HintText = hint;
  Icon->setToolTip(framework::ToQt(hint));
}

void TTrayIcon::SetIcons(const QList<QPixmap>& pictures) {
  Pictures = pictures;
  Icon->setIcon(Pictures.isEmpty() ? QIcon() : QIcon(Pictures.first()));
}

void TTrayIcon::Minimize() { Application->Minimize(); }

void TTrayIcon::HandleMessage(TTrayIconMessage message) {
  if (message == imNone) return;
  if (message == RestoreOn) Application->Restore();
  if (message == PopupMenuOn && Menu != nullptr) {
    MenuPlace = QCursor::pos();
    Menu->popup(MenuPlace);
  }
}

void TTrayIcon::Activated(QSystemTrayIcon::ActivationReason reason) {
  for (TTrayIconMessage message : MessagesOf(reason)) HandleMessage(message);
}

bool TTrayIcon::eventFilter(QObject* watched, QEvent* event) {
  if (!IsVisible || (event->type() != QEvent::MouseButtonDblClick && event->type() != QEvent::MouseButtonPress))
    return QObject::eventFilter(watched, event);
  auto* window = qobject_cast<QWidget*>(watched);
  if (window == nullptr || !window->isWindow()) return QObject::eventFilter(watched, event);
  const auto* mouse = static_cast<QMouseEvent*>(event);
  const QPoint at = mouse->globalPosition().toPoint();
  if (mouse->button() != Qt::RightButton || !Icon->geometry().contains(at))
    return QObject::eventFilter(watched, event);
  // While a menu is open it has every click, also one on the icon beside or
  // beneath it. A menu opens with its corner at the mouse, on the icon, so a
  // click there again is one more on the icon; one on an item elsewhere stays
  // the menu's.
  if (window->windowType() == Qt::Popup) {
    const auto* menu = qobject_cast<QMenu*>(window);
    if (at != MenuPlace && menu != nullptr && menu->actionAt(menu->mapFromGlobal(at)) != nullptr)
      return QObject::eventFilter(watched, event);
    window->close();
    OpenMenuLater();
    return true;
  }
  // The second of two quick clicks on the icon's own window.
  if (event->type() == QEvent::MouseButtonDblClick &&
      QRect(window->mapToGlobal(QPoint(0, 0)), window->size()) == Icon->geometry())
    OpenMenuLater();
  return QObject::eventFilter(watched, event);
}

void TTrayIcon::OpenMenuLater() {
  // After the click's own handling, so that a menu it closes has gone first.
  QMetaObject::invokeMethod(this, framework::Handler([this] { Activated(QSystemTrayIcon::Context); }),
                            Qt::QueuedConnection);
}
