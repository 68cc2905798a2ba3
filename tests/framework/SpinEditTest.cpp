/*
 * Drives a TCSpinEdit in a shown window beside a QLineEdit that can take the focus away from it.
 * The tests pin down how the control keeps free text apart from its integer value. Any text may be
 * typed, and Value reads it, writing the minimum over text that is no integer. Clamping into the
 * limits happens only on losing the focus, on SetValue and on steps, and equal limits mean no
 * range at all. QSignalSpy counts Change for typed and set text alike.
 */
#include <framework/SpinEdit.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {

// A window with the spin edit and an edit that takes the focus from it.
class SpinEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(Window.get());
    Spin = new TCSpinEdit(Window.get());
    Other = new QLineEdit(Window.get());
    layout->addWidget(Spin);
    layout->addWidget(Other);
    Window->show();
    Window->activateWindow();
    // Key and focus events reach the widgets only once the window is active, so every test starts
    // from there.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
  }

  void Range(int min, int max) {
    Spin->SetMinValue(min);
    Spin->SetMaxValue(max);
  }

  // Types into the emptied spin edit, which keeps the focus.
  void Type(const char* keys) {
    // The spin edit takes the focus before its text is emptied and keeps it, so no clamping on
    // focus loss happens before the test reads the result.
    Spin->setFocus();
    Spin->SetText("");
    QTest::keyClicks(Spin, QString::fromLatin1(keys));
  }

  void LeaveSpin() {
    // Clamping is triggered by losing the focus, so the test stops if the focus did not move.
    Other->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(Other->hasFocus());
  }

  // Builds the style option a spin box would paint with, so the current style reports where its up
  // and down arrows lie and the clicks land on them.
  QRect ArrowRect(QStyle::SubControl arrow) const {
    QStyleOptionSpinBox option;
    option.initFrom(Spin);
    option.rect = Spin->rect();
    option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame |
                         QStyle::SC_SpinBoxEditField;
    option.buttonSymbols = Spin->buttonSymbols();
    option.frame = Spin->hasFrame();
    return Spin->style()->subControlRect(QStyle::CC_SpinBox, &option, arrow, Spin);
  }

  std::unique_ptr<QWidget> Window;
  TCSpinEdit* Spin = nullptr;
  QLineEdit* Other = nullptr;
};

TEST_F(SpinEditTest, StartsAtZeroWithRangeZeroToHundred) {
  EXPECT_EQ(Spin->Text(), "0");
  EXPECT_EQ(Spin->MinValue(), 0);
  EXPECT_EQ(Spin->MaxValue(), 100);
}

TEST_F(SpinEditTest, AnyTextMayBeTypedAndEveryKeyRaisesChange) {
  Range(1, 10000);
  Spin->setFocus();
  Spin->SetText("");
  QSignalSpy changes(Spin, &TCSpinEdit::Change);
  QTest::keyClicks(Spin, "12ab-");
  EXPECT_EQ(Spin->Text(), "12ab-");
  // Five keys give five changes, each one raised although the text is no number; the backspace
  // raises the sixth.
  EXPECT_EQ(changes.count(), 5);
  QTest::keyClick(Spin, Qt::Key_Backspace);
  EXPECT_EQ(Spin->Text(), "12ab");
  EXPECT_EQ(changes.count(), 6);
}

TEST_F(SpinEditTest, TheProgramsOwnTextChangesRaiseChange) {
  QSignalSpy changes(Spin, &TCSpinEdit::Change);
  Spin->SetText("45");
  Spin->SetValue(46);
  EXPECT_EQ(changes.count(), 2);
  Spin->SetValue(46);
  EXPECT_EQ(changes.count(), 2) << "the same text again is no change";
}

struct ReadCase {
  int Min, Max;
  const char* Typed;
  int Value;
  const char* TextAfter;
};

void PrintTo(const ReadCase& c, std::ostream* out) {
  *out << c.Min << ".." << c.Max << ", typed \"" << c.Typed << "\"";
}

class SpinEditReadTest : public SpinEditTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(SpinEditReadTest, ValueReadsTheTextAsTyped) {
  const ReadCase& c = GetParam();
  Range(c.Min, c.Max);
  Type(c.Typed);
  EXPECT_EQ(Spin->Value(), c.Value);
  EXPECT_EQ(Spin->Text(), c.TextAfter);
}

// Value reads the whole text as a decimal int. A sign is allowed, as in "+5", but a space, a hex
// prefix or anything past 2147483647 is no integer, and then the minimum is both returned and
// written back as the text.
INSTANTIATE_TEST_SUITE_P(
    Texts, SpinEditReadTest,
    ::testing::Values(ReadCase{1, 100, "57", 57, "57"},
                      ReadCase{1, 100, "250", 250, "250"},   // typed, not yet clamped
                      ReadCase{1, 100, "0", 0, "0"},
                      ReadCase{1, 100, "-7", -7, "-7"},
                      ReadCase{1, 100, "+5", 5, "+5"},
                      ReadCase{1, 100, "12a", 1, "1"},       // no integer: the minimum
                      ReadCase{7, 100, "", 7, "7"},
                      ReadCase{7, 100, "-", 7, "7"},
                      ReadCase{7, 100, " 5", 7, "7"},
                      ReadCase{7, 100, "1 2", 7, "7"},
                      ReadCase{7, 100, "0x10", 7, "7"},
                      ReadCase{7, 100, "2147483647", 2147483647, "2147483647"},
                      ReadCase{7, 100, "2147483648", 7, "7"},  // beyond int
                      ReadCase{7, 100, "99999999999999", 7, "7"}));

TEST_F(SpinEditTest, ReplacingATextThatIsNoIntegerRaisesChange) {
  Range(3, 10);
  Type("x");
  // The spy starts after the typing, so the one change it counts is Value writing the minimum 3
  // over the text "x".
  QSignalSpy changes(Spin, &TCSpinEdit::Change);
  EXPECT_EQ(Spin->Value(), 3);
  EXPECT_EQ(changes.count(), 1);
}

struct FocusCase {
  int Min, Max;
  const char* Typed;
  const char* TextAfter;
};

void PrintTo(const FocusCase& c, std::ostream* out) {
  *out << c.Min << ".." << c.Max << ", typed \"" << c.Typed << "\"";
}

class SpinEditFocusTest : public SpinEditTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(SpinEditFocusTest, LosingTheFocusClampsTheValue) {
  const FocusCase& c = GetParam();
  Range(c.Min, c.Max);
  Type(c.Typed);
  LeaveSpin();
  EXPECT_EQ(Spin->Text(), c.TextAfter);
}

// With limits 1..10000, "0" and "-3" become 1 and "99999" becomes 10000, but "0500" is in range
// and kept as typed. With limits 0..0, "99999" stays, while "abc" still becomes the minimum 0.
INSTANTIATE_TEST_SUITE_P(Texts, SpinEditFocusTest,
                         ::testing::Values(FocusCase{1, 10000, "0", "1"},
                                           FocusCase{1, 10000, "99999", "10000"},
                                           FocusCase{1, 10000, "-3", "1"},
                                           FocusCase{1, 10000, "abc", "1"},
                                           FocusCase{1, 10000, "", "1"},
                                           FocusCase{1, 10000, "0500", "0500"},  // in range: kept as typed
                                           FocusCase{1, 10000, "10000", "10000"},
                                           FocusCase{0, 0, "99999", "99999"},    // equal limits: no range
                                           FocusCase{0, 0, "abc", "0"}));

struct SetCase {
  int Min, Max, Set;
  const char* Text;
};

void PrintTo(const SetCase& c, std::ostream* out) { *out << c.Min << ".." << c.Max << ", set " << c.Set; }

class SpinEditSetTest : public SpinEditTest, public ::testing::WithParamInterface<SetCase> {};

TEST_P(SpinEditSetTest, SetValueClampsWhenTheLimitsDiffer) {
  const SetCase& c = GetParam();
  Range(c.Min, c.Max);
  Spin->SetValue(c.Set);
  EXPECT_EQ(Spin->Text(), c.Text);
  // Value must read back the number now shown. For example, 20000 is clamped to 10000 under
  // 1..10000, while equal limits of 5 keep 123456.
  EXPECT_EQ(Spin->Value(), std::stoi(c.Text));
}

INSTANTIATE_TEST_SUITE_P(Values, SpinEditSetTest,
                         ::testing::Values(SetCase{1, 10000, 500, "500"}, SetCase{1, 10000, 0, "1"},
                                           SetCase{1, 10000, -1, "1"}, SetCase{1, 10000, 20000, "10000"},
                                           SetCase{1, 99999, 99999, "99999"}, SetCase{0, 0, -5, "-5"},
                                           SetCase{5, 5, 123456, "123456"}));

TEST_F(SpinEditTest, PropertiesOfTheFormDescriptionSetTheLimitsAndTheValue) {
  // The limits are set before the value, so 1234567 is clamped to 999999 and not to the default
  // maximum of 100.
  Spin->setProperty("MinValue", 1);
  Spin->setProperty("MaxValue", 999999);
  Spin->setProperty("Value", 1234567);
  EXPECT_EQ(Spin->MinValue(), 1);
  EXPECT_EQ(Spin->MaxValue(), 999999);
  EXPECT_EQ(Spin->property("Value").toInt(), 999999);
}

TEST_F(SpinEditTest, ItAsksForTheRoomOfASpinBoxWithTheSameRange) {
  // The three cases are the default range, a wide one, and one reaching far below zero, since a
  // spin box's size hint follows the text of its limits.
  for (const auto& [min, max] : {std::pair{0, 100}, std::pair{1, 999999}, std::pair{-50000, 10}}) {
    TCSpinEdit spin;
    spin.SetMinValue(min);
    spin.SetMaxValue(max);
    QSpinBox box;
    box.setRange(min, max);
    EXPECT_EQ(spin.sizeHint(), box.sizeHint()) << min << ".." << max;
    EXPECT_EQ(spin.minimumSizeHint(), box.minimumSizeHint()) << min << ".." << max;
  }
}

TEST_F(SpinEditTest, ArrowsStepByOneWithinTheRange) {
  Range(1, 5);
  Spin->SetValue(4);
  // The centres of the two arrows are taken from the current style, so the clicks hit the arrows
  // wherever the style places them.
  const QPoint up = ArrowRect(QStyle::SC_SpinBoxUp).center();
  const QPoint down = ArrowRect(QStyle::SC_SpinBoxDown).center();
  QTest::mouseClick(Spin, Qt::LeftButton, {}, up);
  EXPECT_EQ(Spin->Text(), "5");
  QTest::mouseClick(Spin, Qt::LeftButton, {}, up);
  EXPECT_EQ(Spin->Text(), "5") << "no step above the maximum";
  QTest::mouseClick(Spin, Qt::LeftButton, {}, down);
  EXPECT_EQ(Spin->Text(), "4");
}

TEST_F(SpinEditTest, UpAndDownKeysStepByOneWithinTheRange) {
  Range(1, 3);
  Spin->setFocus();
  Spin->SetValue(2);
  QSignalSpy changes(Spin, &TCSpinEdit::Change);
  QTest::keyClick(Spin, Qt::Key_Down);
  EXPECT_EQ(Spin->Text(), "1");
  QTest::keyClick(Spin, Qt::Key_Down);
  EXPECT_EQ(Spin->Text(), "1");
  QTest::keyClick(Spin, Qt::Key_Up);
  QTest::keyClick(Spin, Qt::Key_Up);
  QTest::keyClick(Spin, Qt::Key_Up);
  EXPECT_EQ(Spin->Text(), "3");
  // Down takes 2 to 1, and a second Down at 1 changes nothing. The three Ups take 1 to 2, then to
  // 3, and then stop, so three changes in all.
  EXPECT_EQ(changes.count(), 3);
}

TEST_F(SpinEditTest, StepsFromATypedValueOutOfRangeComeBackIntoIt) {
  Range(1, 100);
  Type("500");
  QTest::keyClick(Spin, Qt::Key_Down);
  // A step down from a typed 500 ends at the maximum 100, not at 499.
  EXPECT_EQ(Spin->Text(), "100");
  Type("zz");
  QTest::keyClick(Spin, Qt::Key_Up);
  EXPECT_EQ(Spin->Text(), "2") << "a text that is no integer steps from the minimum";
}

TEST_F(SpinEditTest, WithEqualLimitsTheArrowsStepFreely) {
  Range(0, 0);
  Spin->setFocus();
  Spin->SetValue(0);
  QTest::keyClick(Spin, Qt::Key_Down);
  // With limits 0..0, Down goes below zero, and Up from the largest int stays there instead of
  // wrapping.
  EXPECT_EQ(Spin->Text(), "-1");
  Spin->SetValue(2147483647);
  QTest::keyClick(Spin, Qt::Key_Up);
  EXPECT_EQ(Spin->Text(), "2147483647");
}

}  // namespace
