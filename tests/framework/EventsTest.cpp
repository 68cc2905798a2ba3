/*
 * Checks OnMouseDown, OnMouseMove, OnEnter and OnClick on real widgets laid out like a form. A
 * press on any inner part of a control, including parts made after the hook was installed, reports
 * the control itself as sender, with the position mapped into its coordinates. Named controls
 * inside a group count as their own controls, and a disabled control passes the press to its
 * parent. Handlers run without stopping the control's own handling, and a throwing handler ends in
 * the standard error box. SetUp builds and activates a fresh window for each test.
 */
#include <framework/Application.h>
#include <framework/Dialogs.h>
#include <framework/Events.h>
#include <framework/SpinEdit.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyleOptionButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// One recorded handler call; At holds the x and y the handler was given.
struct MouseCall {
  QObject* Sender;
  Qt::MouseButton Button;
  Qt::KeyboardModifiers Shift;
  QPoint At;
};

// A group box holding a named spin edit, check box and label, with a named
// edit and combo box outside it, as a form description lays them out.
class EventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(Window.get());
    Group = new QGroupBox(u"Timeout"_qs, Window.get());
    // The object names matter: named children of the group are treated as controls of their own
    // and not as parts of the group.
    Group->setObjectName(u"TimeoutGroupBox"_qs);
    auto* inner = new QVBoxLayout(Group);
    Check = new QCheckBox(u"Override"_qs, Group);
    Check->setObjectName(u"TimeoutCheckBox"_qs);
    Spin = new TCSpinEdit(Group);
    Spin->setObjectName(u"TimeoutCSpinEdit"_qs);
    Label = new QLabel(u"milliseconds"_qs, Group);
    Label->setObjectName(u"TimeoutStaticText"_qs);
    inner->addWidget(Check);
    inner->addWidget(Spin);
    inner->addWidget(Label);
    Edit = new QLineEdit(Window.get());
    Edit->setObjectName(u"UserEdit"_qs);
    Combo = new QComboBox(Window.get());
    Combo->setObjectName(u"SizeComboBox"_qs);
    Combo->addItems({u"512"_qs, u"4096"_qs});
    layout->addWidget(Group);
    layout->addWidget(Edit);
    layout->addWidget(Combo);
    Window->show();
    Window->activateWindow();
    // Activation is awaited because focus, Tab and click tests need the window to be active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
  }

  void TearDown() override { framework::SetMessageBoxHook({}); }

  framework::MouseHandler Record(std::vector<MouseCall>& calls) {
    // Returns a handler that appends every call it gets to calls.
    return [&calls](QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
      calls.push_back({sender, button, shift, QPoint(x, y)});
    };
  }

  // The spin edit's inner line edit, the part the user actually presses.
  QLineEdit* SpinLine() const { return Spin->findChild<QLineEdit*>(); }

  QPoint CheckIndicator() const {
    QStyleOptionButton option;
    option.initFrom(Check);
    // The centre of the check box indicator, a point where a click toggles the box.
    return Check->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, Check).center();
  }

  std::unique_ptr<QWidget> Window;
  QGroupBox* Group = nullptr;
  QCheckBox* Check = nullptr;
  TCSpinEdit* Spin = nullptr;
  QLabel* Label = nullptr;
  QLineEdit* Edit = nullptr;
  QComboBox* Combo = nullptr;
};

TEST_F(EventsTest, MouseDownOnTheSpinEditsInnerEditIsTheSpinEdits) {
  std::vector<MouseCall> calls;
  framework::OnMouseDown(Spin, Record(calls));
  QLineEdit* line = SpinLine();
  ASSERT_NE(line, nullptr);
  const QPoint at(5, 4);
  QTest::mousePress(line, Qt::RightButton, Qt::ShiftModifier, at);
  // The release is sent too, to show that only the press counts: one call for the whole click.
  QTest::mouseRelease(line, Qt::RightButton, Qt::ShiftModifier, at);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Sender, Spin);
  EXPECT_EQ(calls[0].Button, Qt::RightButton);
  EXPECT_EQ(calls[0].Shift, Qt::ShiftModifier);
  // Example: a press at (5,4) in the inner edit is reported at that point mapped into the spin
  // edit, not at (5,4).
  EXPECT_EQ(calls[0].At, line->mapTo(Spin, at)) << "in the spin edit's coordinates";
}

TEST_F(EventsTest, PartsMadeLaterCountWithTheControl) {
  std::vector<MouseCall> calls;
  framework::OnMouseDown(Combo, Record(calls));
  // Making the combo box editable creates its line edit only now, after OnMouseDown was installed.
  Combo->setEditable(true);
  QLineEdit* line = Combo->lineEdit();
  ASSERT_NE(line, nullptr);
  // Waiting for visibility ensures the new line edit can receive the mouse events.
  ASSERT_TRUE(QTest::qWaitFor([&] { return line->isVisible(); }));
  QTest::mousePress(line, Qt::LeftButton, {}, QPoint(3, 3));
  QTest::mouseRelease(line, Qt::LeftButton, {}, QPoint(3, 3));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Sender, Combo);
}

TEST_F(EventsTest, MouseDownReachesTheControlAndLetsItHandleTheClick) {
  std::vector<MouseCall> calls;
  framework::OnMouseDown(Check, Record(calls));
  ASSERT_FALSE(Check->isChecked());
  QTest::mouseClick(Check, Qt::LeftButton, {}, CheckIndicator());
  EXPECT_EQ(calls.size(), 1u);
  // The hook does not consume the press, so the check box still toggles.
  EXPECT_TRUE(Check->isChecked()) << "the control's own handling goes on";
}

TEST_F(EventsTest, ANamedControlInsideAGroupIsNotPartOfTheGroup) {
  std::vector<MouseCall> group, check;
  framework::OnMouseDown(Group, Record(group));
  framework::OnMouseDown(Check, Record(check));
  QTest::mouseClick(Check, Qt::LeftButton, {}, CheckIndicator());
  QTest::mouseClick(Label, Qt::LeftButton);
  QTest::mouseClick(SpinLine(), Qt::LeftButton);
  EXPECT_TRUE(group.empty());
  EXPECT_EQ(check.size(), 1u);
  const QPoint free(Group->width() - 3, Group->height() - 3);
  // A point near the group's bottom-right corner that hits no child, as asserted, lies in the
  // group's own area and is reported unchanged.
  ASSERT_EQ(Group->childAt(free), nullptr);
  QTest::mouseClick(Group, Qt::LeftButton, {}, free);
  ASSERT_EQ(group.size(), 1u);
  EXPECT_EQ(group[0].At, free);
}

TEST_F(EventsTest, ADisabledControlLeavesTheMouseDownToItsParent) {
  std::vector<MouseCall> group, spin;
  framework::OnMouseDown(Group, Record(group));
  framework::OnMouseDown(Spin, Record(spin));
  Spin->setEnabled(false);
  // The press on the disabled spin edit's inner part skips the spin's handler and reaches the
  // group, at the point mapped into group coordinates.
  QTest::mousePress(SpinLine(), Qt::LeftButton, {}, QPoint(4, 4));
  EXPECT_TRUE(spin.empty());
  ASSERT_EQ(group.size(), 1u);
  EXPECT_EQ(group[0].At, SpinLine()->mapTo(Group, QPoint(4, 4)));
}

TEST_F(EventsTest, ADoubleClickIsAMouseDownToo) {
  std::vector<MouseCall> calls;
  framework::OnMouseDown(Edit, Record(calls));
  // What a double click brings: press, release, double click, release.
  QTest::mouseClick(Edit, Qt::LeftButton);
  QTest::mouseDClick(Edit, Qt::LeftButton);
  QTest::mouseRelease(Edit, Qt::LeftButton);
  // The double-click event counts as a second mouse down, so the click and double click give two
  // calls.
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(EventsTest, MouseMovesWithoutAButtonAreSeenOverTheControl) {
  std::vector<MouseCall> calls;
  framework::OnMouseMove(Group, Record(calls));
  // Installing OnMouseMove turns on mouse tracking, which is why moves with no button pressed
  // arrive, reported as Qt::NoButton.
  EXPECT_TRUE(Group->hasMouseTracking());
  const QPoint free(Group->width() - 4, Group->height() - 4);
  QTest::mouseMove(Group, free);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().Sender, Group);
  EXPECT_EQ(calls.back().Button, Qt::NoButton);
  EXPECT_EQ(calls.back().At, free);
}

TEST_F(EventsTest, EnterFiresWhenTheControlReceivesTheFocus) {
  std::vector<QObject*> entered;
  framework::OnEnter(Combo, [&](QObject* sender) { entered.push_back(sender); });
  framework::OnEnter(Spin, [&](QObject* sender) { entered.push_back(sender); });
  // Giving Edit focus fires nothing, since Edit has no handler; Tab then enters Combo, and
  // clicking the spin's inner edit enters Spin with Spin as sender.
  Edit->setFocus(Qt::OtherFocusReason);
  EXPECT_TRUE(entered.empty());
  QTest::keyClick(Edit, Qt::Key_Tab);
  ASSERT_TRUE(Combo->hasFocus());
  EXPECT_EQ(entered, (std::vector<QObject*>{Combo}));
  QTest::mouseClick(SpinLine(), Qt::LeftButton);
  ASSERT_TRUE(Spin->hasFocus());
  EXPECT_EQ(entered, (std::vector<QObject*>{Combo, Spin}));
}

TEST_F(EventsTest, LeavingAndReenteringTheWindowIsNoNewEnter) {
  std::vector<QObject*> entered;
  framework::OnEnter(Edit, [&](QObject* sender) { entered.push_back(sender); });
  Edit->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(entered.size(), 1u);
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  // When the window is activated again, focus returns to Edit, but that must not count as a new
  // enter.
  Window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
  ASSERT_TRUE(Edit->hasFocus());
  EXPECT_EQ(entered.size(), 1u);
}

TEST_F(EventsTest, AClickIsALeftPressAndReleaseOverTheControl) {
  std::vector<QObject*> clicks;
  framework::OnClick(Label, [&](QObject* sender) { clicks.push_back(sender); });
  // A click needs a left press and a release over the control: the right button and a release
  // outside it both give no click.
  QTest::mouseClick(Label, Qt::LeftButton);
  EXPECT_EQ(clicks, (std::vector<QObject*>{Label}));
  QTest::mouseClick(Label, Qt::RightButton);
  EXPECT_EQ(clicks.size(), 1u) << "the right button does not click";
  QTest::mousePress(Label, Qt::LeftButton, {}, QPoint(2, 2));
  QTest::mouseRelease(Label, Qt::LeftButton, {}, QPoint(-20, -20));
  EXPECT_EQ(clicks.size(), 1u) << "released elsewhere";
}

TEST_F(EventsTest, AClickOnTheGroupsOwnAreaClicksTheGroupOnly) {
  std::vector<QObject*> group;
  framework::OnClick(Group, [&](QObject* sender) { group.push_back(sender); });
  // Clicking the label inside the group does not click the group; only the group's own free area
  // does.
  QTest::mouseClick(Label, Qt::LeftButton);
  EXPECT_TRUE(group.empty());
  QTest::mouseClick(Group, Qt::LeftButton, {}, QPoint(Group->width() - 3, Group->height() - 3));
  EXPECT_EQ(group.size(), 1u);
}

TEST_F(EventsTest, AFailingHandlerIsShownAndTheEventGoesOn) {
  std::vector<framework::MessageBoxCall> boxes;
  framework::SetMessageBoxHook([&](const framework::MessageBoxCall& call) {
    boxes.push_back(call);
    return IDOK;
  });
  framework::OnMouseDown(Check, [](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    throw Exception("Сбой справки");
  });
  // The thrown Exception's message is shown in one box, and the check box still toggles
  // afterwards.
  QTest::mouseClick(Check, Qt::LeftButton, {}, CheckIndicator());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, "Сбой справки");
  EXPECT_TRUE(Check->isChecked());
}

}  // namespace
