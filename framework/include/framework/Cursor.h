// Cursors: the application-wide screen cursor and a control's own cursor.
#pragma once

class QWidget;

enum TCursor : int {
  crDefault = 0,
  crArrow = -2,
  crIBeam = -4,
  crHourGlass = -11,
  crHelp = -20,
  crHandPoint = -21,
};

// The screen cursor, shown over every window of the application; crDefault
// lets each control show its own.
class TScreen {
 public:
  TCursor Cursor() const { return Current; }
  void SetCursor(TCursor cursor);

 private:
  TCursor Current = crDefault;
};

extern TScreen* Screen;

namespace framework {

// A control's (or a form's) own cursor.
void SetControlCursor(QWidget* control, TCursor cursor);
TCursor ControlCursor(const QWidget* control);

}  // namespace framework
