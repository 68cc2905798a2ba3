// Mouse-down, mouse-move, enter and click events for any control. A control
// counts with its inner parts (the line edit of a spin box, the view of a
// list), but not with the named controls placed inside it: a group box's
// event does not fire for a check box in the group.
#pragma once

#include <Qt>

#include <functional>

class QObject;
class QWidget;

namespace framework {

// sender, button, shift state, x and y in the control's coordinates.
using MouseHandler =
    std::function<void(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)>;
using NotifyHandler = std::function<void(QObject* sender)>;

// The handlers run as event handlers (a failure goes to the application's
// exception display); the control's own handling of the event goes on.
void OnMouseDown(QWidget* control, MouseHandler handler);
void OnMouseMove(QWidget* control, MouseHandler handler);
// The control (or one of its parts) receives the focus.
void OnEnter(QWidget* control, NotifyHandler handler);
// A left press and release over the control, for controls that have no click
// event of their own (labels, group boxes, pictures).
void OnClick(QWidget* control, NotifyHandler handler);

}  // namespace framework
