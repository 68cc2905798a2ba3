/*
 * Checks that Screen->SetCursor maps TCursor values onto a single application override cursor: a
 * non-default cursor sets exactly one override and crDefault removes it, however often either is
 * repeated. SetControlCursor and ControlCursor map the same values onto a widget's own cursor,
 * where crDefault unsets the cursor instead of choosing an arrow. TearDown returns the screen
 * cursor to crDefault so no override carries into the next test.
 */
#include <framework/Cursor.h>

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <gtest/gtest.h>

#include <ostream>

namespace {

class CursorTest : public ::testing::Test {
 protected:
  void TearDown() override { Screen->SetCursor(crDefault); }
};

// How many override cursors the application holds.
int Overrides() {
  // Counting works by popping, so afterwards the override stack is empty; call it only when the
  // test no longer needs those overrides.
  int count = 0;
  while (QApplication::overrideCursor() != nullptr) {
    QApplication::restoreOverrideCursor();
    ++count;
  }
  return count;
}

TEST_F(CursorTest, TheScreenCursorIsTheApplicationsOverrideCursor) {
  EXPECT_EQ(Screen->Cursor(), crDefault);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  Screen->SetCursor(crHelp);
  EXPECT_EQ(Screen->Cursor(), crHelp);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WhatsThisCursor);
  Screen->SetCursor(crDefault);
  EXPECT_EQ(Screen->Cursor(), crDefault);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(CursorTest, ChangingTheScreenCursorNeverStacksOverrides) {
  // Each call replaces the override instead of pushing another, so three calls leave exactly one;
  // a second crDefault must not pop anything further.
  Screen->SetCursor(crHourGlass);
  Screen->SetCursor(crHelp);
  Screen->SetCursor(crHelp);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WhatsThisCursor);
  EXPECT_EQ(Overrides(), 1);
  Screen->SetCursor(crDefault);
  Screen->SetCursor(crDefault);
  EXPECT_EQ(Overrides(), 0);
}

struct ShapeCase {
  TCursor Cursor;
  Qt::CursorShape Shape;
};

// The enums are printed as ints so a failing case is named in gtest output.
void PrintTo(const ShapeCase& c, std::ostream* out) {
  *out << "cursor " << static_cast<int>(c.Cursor) << " as shape " << static_cast<int>(c.Shape);
}

class CursorShapeTest : public CursorTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(CursorShapeTest, EachCursorHasItsShape) {
  const ShapeCase& c = GetParam();
  // The same value must give the same shape both as the screen cursor and on a single control, and
  // ControlCursor must map the shape back to the value.
  Screen->SetCursor(c.Cursor);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), c.Shape);
  QLabel control;
  framework::SetControlCursor(&control, c.Cursor);
  EXPECT_EQ(control.cursor().shape(), c.Shape);
  EXPECT_EQ(framework::ControlCursor(&control), c.Cursor);
}

INSTANTIATE_TEST_SUITE_P(Shapes, CursorShapeTest,
                         ::testing::Values(ShapeCase{crHelp, Qt::WhatsThisCursor},
                                           ShapeCase{crHourGlass, Qt::WaitCursor},
                                           ShapeCase{crHandPoint, Qt::PointingHandCursor},
                                           ShapeCase{crArrow, Qt::ArrowCursor},
                                           ShapeCase{crIBeam, Qt::IBeamCursor}));

TEST_F(CursorTest, AControlsDefaultCursorIsItsOwnAgain) {
  QLabel control;
  EXPECT_EQ(framework::ControlCursor(&control), crDefault);
  framework::SetControlCursor(&control, crHandPoint);
  EXPECT_EQ(framework::ControlCursor(&control), crHandPoint);
  // Setting crDefault unsets the control's cursor and clears WA_SetCursor, so a child shows its
  // parent's cursor again instead of an explicit arrow.
  framework::SetControlCursor(&control, crDefault);
  EXPECT_EQ(framework::ControlCursor(&control), crDefault);
  QWidget parent;
  auto* child = new QLabel(&parent);
  framework::SetControlCursor(child, crHelp);
  EXPECT_TRUE(child->testAttribute(Qt::WA_SetCursor));
  framework::SetControlCursor(child, crDefault);
  EXPECT_FALSE(child->testAttribute(Qt::WA_SetCursor)) << "the parent's cursor shows again";
  EXPECT_EQ(framework::ControlCursor(child), crDefault);
}

}  // namespace
