#include <framework/Cursor.h>

#include <QApplication>
#include <QCursor>
#include <QVariant>
#include <QWidget>

#include <array>
#include <utility>

namespace {

TScreen TheScreen;

constexpr const char* kOwnCursor = "frameworkCursor";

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
  control->setProperty(kOwnCursor, static_cast<int>(cursor));
  if (cursor == crDefault)
    control->unsetCursor();
  else
    control->setCursor(ShapeOf(cursor));
}

TCursor ControlCursor(const QWidget* control) {
  // Qt keeps a window's cursor attribute when its cursor is unset, so the
  // cursor last set here is remembered with the control.
  const QVariant own = control->property(kOwnCursor);
  if (own.isValid()) return static_cast<TCursor>(own.toInt());
  return control->testAttribute(Qt::WA_SetCursor) ? CursorOf(control->cursor().shape()) : crDefault;
}

}  // namespace framework
