// A control's (or a form's) own cursor as the hourglass for a stretch of
// work.
#pragma once

#include <framework/Cursor.h>

namespace framework {

// The control's cursor is the hourglass while an object of this lives, and
// the default after it.
class BusyCursor {
 public:
  explicit BusyCursor(QWidget* window) : Window(window) { SetControlCursor(Window, crHourGlass); }
  ~BusyCursor() { SetControlCursor(Window, crDefault); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  QWidget* Window;
};

}  // namespace framework
