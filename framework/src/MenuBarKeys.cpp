#include <framework/MenuBarKeys.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionMenuItem>

namespace framework {

namespace {

// The titles of the bar that show, in their order.
QList<QAction*> Titles(const QMenuBar* bar) {
  QList<QAction*> titles;
  for (QAction* action : bar->actions())
    if (action->isVisible() && !action->isSeparator()) titles.append(action);
  return titles;
}

}  // namespace

MenuBarKeys::MenuBarKeys(QMenuBar* bar) : QObject(bar), Bar(bar) {
  // The keys go to the focused control, wherever it is in the window.
  qApp->installEventFilter(this);
}

bool MenuBarKeys::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      return Key(watched, event);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      // A click anywhere leaves the bar; one on a title opens its menu.
      AltAlone = false;
      Select(nullptr);
      return false;
    case QEvent::MouseMove:
      if (watched == Bar && Current != nullptr) {
        QAction* title = Bar->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (title != nullptr && Titles(Bar).contains(title)) Select(title);
      }
      return false;
    case QEvent::WindowDeactivate:
    case QEvent::Hide:
      if (watched == Bar || watched == Bar->window()) {
        AltAlone = false;
        Select(nullptr);
      }
      return false;
    case QEvent::Paint:
      if (watched != Bar || Current == nullptr || Painting) return false;
      // The bar paints itself first; the selected title is drawn over it.
      Painting = true;
      QCoreApplication::sendEvent(Bar, event);
      Painting = false;
      PaintSelected();
      return true;
    default:
      return false;
  }
}

bool MenuBarKeys::InWindow(const QObject* watched) const {
  return watched->isWidgetType() && static_cast<const QWidget*>(watched)->window() == Bar->window();
}

QMenu* MenuBarKeys::TopMenu(QObject* object) const {
  auto* menu = qobject_cast<QMenu*>(object);
  return menu != nullptr && Bar->actions().contains(menu->menuAction()) ? menu : nullptr;
}

bool MenuBarKeys::Key(QObject* watched, QEvent* event) {
  auto* key = static_cast<QKeyEvent*>(event);
  const bool press = event->type() == QEvent::KeyPress;
  if (QMenu* menu = TopMenu(watched)) {
    if (!press || key->key() != Qt::Key_Escape || QApplication::activePopupWidget() != menu) return false;
    menu->hide();
    Select(menu->menuAction());
    return true;
  }
  if (!InWindow(watched) || QApplication::activePopupWidget() != nullptr) return false;

  if (key->key() == Qt::Key_Alt) {
    // Kept from the bar, so that a style with an Alt navigation of its own
    // does not take the bar a second time.
    if (event->type() == QEvent::ShortcutOverride) return true;
    if (key->isAutoRepeat()) return false;
    if (press) {
      AltAlone = (key->modifiers() & ~(Qt::AltModifier | Qt::KeypadModifier)) == 0;
      return false;
    }
    if (!AltAlone) return false;
    AltAlone = false;
    Select(Current != nullptr ? nullptr : Neighbour(1));
    return true;
  }
  if (press) AltAlone = false;

  if (Current == nullptr) {
    if (!press || key->key() != Qt::Key_F10 || key->modifiers() != Qt::NoModifier) return false;
    Select(Neighbour(1));
    return true;
  }
  // While a title is selected no shortcut runs: the key comes as a press.
  if (event->type() == QEvent::ShortcutOverride) {
    key->accept();
    return true;
  }
  if (!press) return false;
  switch (key->key()) {
    case Qt::Key_Left:
      Select(Neighbour(-1));
      break;
    case Qt::Key_Right:
      Select(Neighbour(1));
      break;
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      Open();
      break;
    case Qt::Key_Escape:
    case Qt::Key_F10:
      Select(nullptr);
      break;
    default:
      break;
  }
  return true;
}

void MenuBarKeys::Select(QAction* title) {
  if (title == Current) return;
  Current = title;
  Bar->update();
}

QAction* MenuBarKeys::Neighbour(int step) const {
  const QList<QAction*> titles = Titles(Bar);
  if (titles.isEmpty()) return nullptr;
  const qsizetype at = titles.indexOf(Current.data());
  if (at < 0) return titles.front();
  return titles[(at + step + titles.size()) % titles.size()];
}

void MenuBarKeys::Open() {
  QAction* title = Current;
  if (!title->isEnabled()) return;
  Select(nullptr);
  QMenu* menu = title->menu();
  if (menu == nullptr) {
    title->trigger();
    return;
  }
  Bar->setActiveAction(title);
  // The menu's own Down marks its first item that can be chosen, without
  // opening that item's submenu.
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QCoreApplication::sendEvent(menu, &down);
}

void MenuBarKeys::PaintSelected() {
  QStyleOptionMenuItem option;
  option.initFrom(Bar);
  option.rect = Bar->actionGeometry(Current);
  option.menuRect = Bar->rect();
  option.menuItemType = QStyleOptionMenuItem::Normal;
  option.checkType = QStyleOptionMenuItem::NotCheckable;
  option.text = Current->text();
  option.icon = Current->icon();
  // Drawn as a title whose menu is open, which every style shows.
  option.state |= QStyle::State_Selected | QStyle::State_Sunken;
  if (!Current->isEnabled()) {
    option.state &= ~QStyle::State_Enabled;
    option.palette.setCurrentColorGroup(QPalette::Disabled);
  }
  QPainter painter(Bar);
  painter.setClipRect(option.rect);
  Bar->style()->drawControl(QStyle::CE_MenuBarItem, &option, &painter, Bar);
}

}  // namespace framework
