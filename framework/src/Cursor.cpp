#include <framework/Cursor.h>

#include <QApplication>
#include <QCursor>
#include <QWidget>

#include <array>
#include <utility>

namespace {

TScreen TheScreen;

constexpr std::array<std::pair<TCursor, Qt::CursorShape>, 5> Shapes{{
    {crArrow, Qt::ArrowCursor},
    {crIBeam, Qt::IBeamCursor},
    {crHourGlass, Qt::WaitCursor},
    {crHelp, Qt::WhatsThisCursor},
    {crHandPoint, Qt::PointingHandCursor},
}};

Qt::CursorShape ShapeOf(TCursor cursor) {
  for (const auto& [known, shape] : Shapes)
    if (known == cursor) return shape;
  return Qt::ArrowCursor;
}

TCursor CursorOf(Qt::CursorShape shape) {
  for (const auto& [cursor, known] : Shapes)
    if (known == shape) return cursor;
  return crDefault;
}

}  // namespace

TScreen* Screen = &TheScreen;

void TScreen::SetCursor(TCursor cursor) {
  // The screen cursor is one override of the application's cursor, changed
  // in place, never stacked.
  if (cursor == crDefault) {
    if (Current != crDefault) QApplication::restoreOverrideCursor();
  } else if (Current == crDefault) {
    QApplication::setOverrideCursor(QCursor(ShapeOf(cursor)));
  } else {
    QApplication::changeOverrideCursor(QCursor(ShapeOf(cursor)));
  }
  Current = cursor;
}

namespace framework {

void SetControlCursor(QWidget* control, TCursor cursor) {
  if (cursor == crDefault)
    control->unsetCursor();
  else
    control->setCursor(ShapeOf(cursor));
}

TCursor ControlCursor(const QWidget* control) {
  if (!control->testAttribute(Qt::WA_SetCursor)) return crDefault;
  return CursorOf(control->cursor().shape());
}

}  // namespace framework
