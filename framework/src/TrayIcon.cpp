#include <framework/TrayIcon.h>

#include <framework/Application.h>
#include <framework/Text.h>

#include <QCursor>
#include <QIcon>
#include <QMenu>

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
  if (message == PopupMenuOn && Menu != nullptr) Menu->popup(QCursor::pos());
}

void TTrayIcon::Activated(QSystemTrayIcon::ActivationReason reason) {
  for (TTrayIconMessage message : MessagesOf(reason)) HandleMessage(message);
}
