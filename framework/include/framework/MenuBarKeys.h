// The keyboard of a window's menu bar, as on Windows: F10, or Alt pressed and
// released with no other key between, selects the first menu; Left and Right
// move between the menus, Down or Enter opens the selected one, Esc leaves
// the bar. Esc in an open menu closes it and leaves its title selected. The
// keyboard focus stays where it was all along, and while a title is
// selected every key is the bar's: neither the focused control nor a
// shortcut sees it. A menu bar takes the keyboard on every style, whatever
// navigation of its own the style gives it.
#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QMenuBar;

namespace framework {

class MenuBarKeys : public QObject {
  Q_OBJECT
 public:
  // Belongs to the bar.
  explicit MenuBarKeys(QMenuBar* bar);

  // The title selected from the keyboard, its menu closed; null when the bar
  // does not have the keyboard.
  QAction* Selected() const { return Current; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The event is a key or mouse event of the bar's own window.
  bool InWindow(const QObject* watched) const;
  bool Key(QObject* watched, QEvent* event);
  // Selects the title, or leaves the bar for null.
  void Select(QAction* title);
  // The next title step places away from the selected one, round the ends.
  QAction* Neighbour(int step) const;
  void Open();
  // A top-level menu of the bar, or null.
  QMenu* TopMenu(QObject* object) const;
  void PaintSelected();

  QMenuBar* Bar;
  QPointer<QAction> Current;
  // Alt is down and no other key or button has been pressed since.
  bool AltAlone = false;
  bool Painting = false;
};

}  // namespace framework
