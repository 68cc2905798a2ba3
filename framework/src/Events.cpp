#include <framework/Events.h>

#include <framework/Application.h>

#include <QApplication>
#include <QChildEvent>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QWidget>

#include <utility>

namespace {

enum class Kind { MouseDown, MouseMove, Enter, Click };

// A part of a control: an inner widget of its own (unnamed, or named by Qt),
// never a named control placed inside it nor a window of its own.
bool IsPart(const QObject* object) {
  if (!object->isWidgetType() || static_cast<const QWidget*>(object)->isWindow()) return false;
  const QString name = object->objectName();
  return name.isEmpty() || name.startsWith(u"qt_");
}

// The deepest enabled child under pos that takes the mouse; a disabled child
// leaves the mouse to its parent, as on Windows.
QWidget* MouseChildAt(const QWidget* widget, const QPoint& pos) {
  const QObjectList& children = widget->children();
  for (auto child = children.rbegin(); child != children.rend(); ++child) {
    if (!(*child)->isWidgetType()) continue;
    QWidget* inner = static_cast<QWidget*>(*child);
    if (inner->isWindow() || !inner->isVisible() || !inner->isEnabled() ||
        inner->testAttribute(Qt::WA_TransparentForMouseEvents) || !inner->geometry().contains(pos))
      continue;
    QWidget* deeper = MouseChildAt(inner, pos - inner->pos());
    return deeper != nullptr ? deeper : inner;
  }
  return nullptr;
}

// One registered handler of one control: filters the events of the control
// and of its parts, and passes every event on.
class ControlEvents : public QObject {
 public:
  ControlEvents(QWidget* control, Kind kind, framework::MouseHandler mouse, framework::NotifyHandler notify)
      : QObject(control), Control(control), What(kind), Mouse(std::move(mouse)), Notify(std::move(notify)) {
    Watch(control);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    QWidget* part = static_cast<QWidget*>(watched);
    switch (event->type()) {
      case QEvent::ChildPolished:
        if (QObject* child = static_cast<QChildEvent*>(event)->child(); IsPart(child))
          Watch(static_cast<QWidget*>(child));
        break;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        if (ReceivedHere(part, static_cast<QMouseEvent*>(event))) MouseDown(part, static_cast<QMouseEvent*>(event));
        break;
      case QEvent::MouseButtonRelease:
        if (What == Kind::Click) MouseUp(part, static_cast<QMouseEvent*>(event));
        break;
      case QEvent::MouseMove:
        if (What == Kind::MouseMove && ReceivedHere(part, static_cast<QMouseEvent*>(event)))
          RunMouse(part, static_cast<QMouseEvent*>(event));
        break;
      case QEvent::FocusIn:
        if (What == Kind::Enter) {
          const bool entering = !FocusInside;
          FocusInside = true;
          if (entering) RunNotify();
        }
        break;
      case QEvent::FocusOut: {
        // Leaving the window or opening a menu keeps the focus in the control.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
          FocusInside = Contains(QApplication::focusWidget());
        break;
      }
      default:
        break;
    }
    return false;
  }

 private:
  // The control and its parts, with the parts of its parts.
  void Watch(QWidget* part) {
    part->installEventFilter(this);
    if (What == Kind::MouseMove) part->setMouseTracking(true);
    for (QObject* child : part->children())
      if (IsPart(child)) Watch(static_cast<QWidget*>(child));
  }

  bool Contains(const QWidget* widget) const {
    for (; widget != nullptr; widget = widget->parentWidget()) {
      if (widget == Control) return true;
      if (!IsPart(widget)) return false;
    }
    return false;
  }

  // Qt hands a mouse event that a child leaves to its parent; the event
  // counts only where it first arrived: on an enabled part with no child of
  // its own under the mouse.
  static bool ReceivedHere(const QWidget* part, const QMouseEvent* event) {
    return part->isEnabled() && MouseChildAt(part, event->position().toPoint()) == nullptr;
  }

  void MouseDown(QWidget* part, QMouseEvent* event) {
    if (What == Kind::Click)
      Pressed = event->type() == QEvent::MouseButtonPress && event->button() == Qt::LeftButton;
    else if (What == Kind::MouseDown)
      RunMouse(part, event);
  }

  void MouseUp(const QWidget* part, const QMouseEvent* event) {
    if (!Pressed || event->button() != Qt::LeftButton) return;
    Pressed = false;
    if (Control->rect().contains(part->mapTo(Control, event->position().toPoint()))) RunNotify();
  }

  void RunMouse(const QWidget* part, const QMouseEvent* event) {
    const QPoint at = part->mapTo(Control, event->position().toPoint());
    const Qt::MouseButton button = event->type() == QEvent::MouseMove ? Qt::NoButton : event->button();
    framework::Handler(Mouse)(Control, button, event->modifiers(), at.x(), at.y());
  }

  void RunNotify() { framework::Handler(Notify)(Control); }

  QWidget* Control;
  Kind What;
  framework::MouseHandler Mouse;
  framework::NotifyHandler Notify;
  bool Pressed = false;
  bool FocusInside = false;
};

}  // namespace

namespace framework {

void OnMouseDown(QWidget* control, MouseHandler handler) {
  new ControlEvents(control, Kind::MouseDown, std::move(handler), {});
}

void OnMouseMove(QWidget* control, MouseHandler handler) {
  new ControlEvents(control, Kind::MouseMove, std::move(handler), {});
}

void OnEnter(QWidget* control, NotifyHandler handler) {
  new ControlEvents(control, Kind::Enter, {}, std::move(handler));
}

void OnClick(QWidget* control, NotifyHandler handler) {
  new ControlEvents(control, Kind::Click, {}, std::move(handler));
}

}  // namespace framework
