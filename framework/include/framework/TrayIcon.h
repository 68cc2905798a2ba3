// The notification-area icon: a picture with a tooltip in the desktop's
// notification area that restores the application or opens a popup menu on
// the mouse messages chosen for them.
#pragma once

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QSystemTrayIcon>

#include <string>

class QMenu;

// The mouse messages of the icon, in the order the component has always had.
enum TTrayIconMessage {
  imClick,
  imDoubleClick,
  imMouseDown,
  imMouseUp,
  imLeftClickUp,
  imLeftDoubleClick,
  imRightClickUp,
  imRightDoubleClick,
  imNone,
};

class TTrayIcon : public QObject {
  Q_OBJECT
 public:
  // The icon is a child of the component and leaves the notification area
  // when the component is destroyed.
  explicit TTrayIcon(QObject* owner = nullptr);

  bool Visible() const { return IsVisible; }
  // Shows or removes the icon. Showing it where the desktop has no
  // notification area throws Exception("Cannot Create System Shell
  // Notification Icon") and leaves it invisible.
  void SetVisible(bool visible);

  const std::string& Hint() const { return HintText; }
  // The tooltip (code page 1251); a hint of 64 characters or more is not
  // taken and the old one stays.
  void SetHint(const std::string& hint);

  // The pictures of the icon; the first one is shown.
  const QList<QPixmap>& Icons() const { return Pictures; }
  void SetIcons(const QList<QPixmap>& pictures);

  QMenu* PopupMenu() const { return Menu; }
  void SetPopupMenu(QMenu* menu) { Menu = menu; }

  // The message that restores the application, and the one that opens the
  // popup menu at the mouse; imNone for neither.
  TTrayIconMessage RestoreOn = imDoubleClick;
  TTrayIconMessage PopupMenuOn = imNone;

  // Minimises the application and hides its windows; only the icon stays.
  void Minimize();

  // A mouse message from the icon: restores the application when it is
  // RestoreOn and opens the popup menu when it is PopupMenuOn.
  void HandleMessage(TTrayIconMessage message);

 protected:
  // Qt reports a right click on the icon only when its press reaches the icon
  // as a press: not the second of two quick clicks, which Qt takes for a
  // double-click, nor one while a menu is open. Those are passed on as the
  // clicks they are, so that every right click counts.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Activated(QSystemTrayIcon::ActivationReason reason);
  // A right click on the icon that Qt does not report.
  void OpenMenuLater();

  QSystemTrayIcon* Icon;
  bool IsVisible = false;
  std::string HintText;
  QList<QPixmap> Pictures;
  QMenu* Menu = nullptr;
  // Where the menu last opened.
  QPoint MenuPlace;
};
