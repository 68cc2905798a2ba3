// The notification-area component's own rules, on the offscreen platform
// that has no notification area, and the launcher's form where the icon
// cannot be made.
#include "Mainvelmoratray.h"
#include "support/TestMachine.h"

#include <framework/Application.h>
#include <framework/TrayIcon.h>

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using velmora::test::TestMachine;

// A main form that counts its paints.
class TPaintedForm : public QWidget {
  Q_OBJECT
 public:
  TPaintedForm() { resize(40, 30); }
  int Paints = 0;

 protected:
  // Only counts. Restored needs a nonzero count to know the form was actually drawn after it was
  // shown, not merely flagged visible.
  void paintEvent(QPaintEvent*) override { ++Paints; }
};

// Each test gets a TestMachine, a main form set as the application's MainForm, a one-item menu
// given to the tray component, and the component itself. Members are destroyed in reverse order,
// so Tray goes before Menu and Form. The destructor closes the menu and clears MainForm so that no
// later test sees this form.
class TrayIconTest : public ::testing::Test {
 protected:
  TrayIconTest() {
    framework::MarkForm(&Form);
    Application->MainForm = &Form;
    Tray.SetPopupMenu(&Menu);
    Menu.addAction(QStringLiteral("Item"));
  }
  ~TrayIconTest() override {
    Menu.close();
    Application->MainForm = nullptr;
  }

  // The tests emit this Qt icon's activated signal to stand for the user's clicks, since the
  // offscreen platform has no area to click in.
  QSystemTrayIcon* Icon() { return Tray.findChild<QSystemTrayIcon*>(); }

  // The main form hidden, as the launcher leaves itself.
  void HideForm() {
    // The form is shown and exposed first, so that hiding applies to a form that has really been
    // on the screen. The count is zeroed so that only paints after a restore count.
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    Form.hide();
    Form.Paints = 0;
  }

  bool Restored() {
    // Waits up to one second for the form to be both visible and painted. The form is then hidden
    // and the count zeroed, so the test can check again from the same state.
    if (!QTest::qWaitFor([&] { return Form.isVisible() && Form.Paints > 0; }, 1000)) return false;
    Form.hide();
    Form.Paints = 0;
    return true;
  }

  bool MenuOpened() {
    // The menu is closed afterwards, so a later check that it stays shut starts from a shut menu.
    if (!QTest::qWaitFor([&] { return Menu.isVisible(); }, 1000)) return false;
    Menu.close();
    return true;
  }

  // Declared first, so it is made before the widgets and destroyed after them.
  TestMachine Machine;
  TPaintedForm Form;
  QMenu Menu;
  TTrayIcon Tray;
};

TEST(TrayIconMessageTest, MessagesKeepTheirOrder) {
  // The messages' numeric values must be 0 to 8 in this order, with imNone last at 8.
  const std::vector<TTrayIconMessage> order = {imClick,         imDoubleClick,     imMouseDown,
                                               imMouseUp,       imLeftClickUp,     imLeftDoubleClick,
                                               imRightClickUp,  imRightDoubleClick, imNone};
  for (size_t value = 0; value < order.size(); ++value) EXPECT_EQ(static_cast<size_t>(order[value]), value);
}

struct ActivationCase {
  const char* Name;
  TTrayIconMessage Message;
  QSystemTrayIcon::ActivationReason Reason;
  // Whether this message must answer this activation reason.
  bool Acts;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const ActivationCase& c, std::ostream* out) { *out << c.Name; }

// Each message is paired with reasons it must answer and reasons it must not. A left double-click
// acts only on DoubleClick, a right click up only on Context, imRightDoubleClick not even on
// DoubleClick, and imNone on nothing.
const ActivationCase kActivations[] = {
    {"LeftDoubleClickOnDoubleClick", imLeftDoubleClick, QSystemTrayIcon::DoubleClick, true},
    {"LeftDoubleClickOnClick", imLeftDoubleClick, QSystemTrayIcon::Trigger, false},
    {"LeftDoubleClickOnRightClick", imLeftDoubleClick, QSystemTrayIcon::Context, false},
    {"RightClickUpOnRightClick", imRightClickUp, QSystemTrayIcon::Context, true},
    {"RightClickUpOnClick", imRightClickUp, QSystemTrayIcon::Trigger, false},
    {"RightClickUpOnDoubleClick", imRightClickUp, QSystemTrayIcon::DoubleClick, false},
    {"LeftClickUpOnClick", imLeftClickUp, QSystemTrayIcon::Trigger, true},
    {"ClickOnClick", imClick, QSystemTrayIcon::Trigger, true},
    {"DoubleClickOnDoubleClick", imDoubleClick, QSystemTrayIcon::DoubleClick, true},
    {"MouseDownOnRightClick", imMouseDown, QSystemTrayIcon::Context, true},
    {"MouseUpOnMiddleClick", imMouseUp, QSystemTrayIcon::MiddleClick, true},
    {"RightDoubleClickOnDoubleClick", imRightDoubleClick, QSystemTrayIcon::DoubleClick, false},
    {"NoneOnClick", imNone, QSystemTrayIcon::Trigger, false},
    {"NoneOnDoubleClick", imNone, QSystemTrayIcon::DoubleClick, false},
    {"NoneOnRightClick", imNone, QSystemTrayIcon::Context, false},
};

class TrayIconActivationTest : public TrayIconTest, public ::testing::WithParamInterface<ActivationCase> {};

TEST_P(TrayIconActivationTest, RestoreOnRestoresTheHiddenMainFormOnItsMessageOnly) {
  const ActivationCase& c = GetParam();
  Tray.RestoreOn = c.Message;
  // The menu gets no message, so a menu seen here could only have come from the restore path.
  Tray.PopupMenuOn = imNone;
  HideForm();
  emit Icon()->activated(c.Reason);
  if (c.Acts) {
    EXPECT_TRUE(Restored());
  } else {
    // For a case that must not act, a tenth of a second gives a wrong restore time to happen
    // before the check.
    QTest::qWait(100);
    EXPECT_FALSE(Form.isVisible());
  }
  EXPECT_FALSE(Menu.isVisible());
}

TEST_P(TrayIconActivationTest, PopupMenuOnOpensTheMenuAtTheMouseOnItsMessageOnly) {
  const ActivationCase& c = GetParam();
  Tray.RestoreOn = imNone;
  Tray.PopupMenuOn = c.Message;
  HideForm();
  // The pointer is put at a known point so that the menu's position can be compared with it.
  QCursor::setPos(120, 90);
  emit Icon()->activated(c.Reason);
  if (c.Acts) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return Menu.isVisible(); }, 1000));
    // The menu's top-left corner must be at the pointer.
    EXPECT_EQ(Menu.pos(), QPoint(120, 90));
    EXPECT_TRUE(MenuOpened());
  } else {
    QTest::qWait(100);
    EXPECT_FALSE(Menu.isVisible());
  }
  EXPECT_FALSE(Form.isVisible());
}

// Each instance is named after its case's Name, so a test appears as, say,
// Messages/TrayIconActivationTest.PopupMenuOnOpensTheMenuAtTheMouseOnItsMessageOnly/ClickOnClick.
INSTANTIATE_TEST_SUITE_P(Messages, TrayIconActivationTest, ::testing::ValuesIn(kActivations),
                         [](const ::testing::TestParamInfo<ActivationCase>& info) { return std::string(info.param.Name); });

TEST_F(TrayIconTest, TheLaunchersSettingsRestoreOnDoubleClickAndOpenTheMenuOnRightClick) {
  Tray.RestoreOn = imLeftDoubleClick;
  Tray.PopupMenuOn = imRightClickUp;
  HideForm();
  // A double-click arrives as a click and then the double-click.
  emit Icon()->activated(QSystemTrayIcon::Trigger);
  emit Icon()->activated(QSystemTrayIcon::DoubleClick);
  // The Trigger before the DoubleClick must not act, since RestoreOn is imLeftDoubleClick.
  // Restored hides the form again, so the Context below acts on a hidden form.
  EXPECT_TRUE(Restored());
  EXPECT_FALSE(Menu.isVisible());
  emit Icon()->activated(QSystemTrayIcon::Context);
  EXPECT_TRUE(MenuOpened());
  EXPECT_FALSE(Form.isVisible());
}

TEST_F(TrayIconTest, WithoutAMenuTheMenuMessageDoesNothing) {
  // With the menu taken away, PopupMenuOn still names a message. Its activation must neither open
  // the old menu nor restore the form.
  Tray.SetPopupMenu(nullptr);
  Tray.PopupMenuOn = imRightClickUp;
  Tray.RestoreOn = imNone;
  HideForm();
  emit Icon()->activated(QSystemTrayIcon::Context);
  QTest::qWait(100);
  EXPECT_FALSE(Menu.isVisible());
  EXPECT_FALSE(Form.isVisible());
}

TEST_F(TrayIconTest, MinimizeHidesTheApplicationsFormsOnly) {
  Form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
  Tray.Minimize();
  EXPECT_FALSE(Form.isVisible());
  // Minimizing keeps exactly one Qt icon rather than making another.
  EXPECT_EQ(Tray.findChildren<QSystemTrayIcon*>().size(), 1);
}

TEST_F(TrayIconTest, AHintIsTakenOnlyWhenShorterThan64Characters) {
  // 63 characters is the longest hint taken. Each longer hint, from 64 up to 200 in the loop
  // below, is ignored, and the earlier hint and tooltip stay.
  const std::string taken(63, 'h');
  Tray.SetHint(taken);
  EXPECT_EQ(Tray.Hint(), taken);
  EXPECT_EQ(Icon()->toolTip(), QString(63, u'h'));
  for (size_t length : {64u, 65u, 200u}) {
    Tray.SetHint(std::string(length, 'x'));
    EXPECT_EQ(Tray.Hint(), taken) << length;
    EXPECT_EQ(Icon()->toolTip(), QString(63, u'h')) << length;
  }
  // An empty hint is taken, and it clears the tooltip.
  Tray.SetHint("");
  EXPECT_EQ(Tray.Hint(), "");
  EXPECT_TRUE(Icon()->toolTip().isEmpty());
}

// A 16 by 16 picture of one colour, so that the shown icon can be told apart by the colour at its
// centre.
QPixmap Filled(QColor colour) {
  QPixmap picture(16, 16);
  picture.fill(colour);
  return picture;
}

TEST_F(TrayIconTest, TheFirstOfTheIconsIsShown) {
  Tray.SetIcons({Filled(Qt::red), Filled(Qt::blue)});
  EXPECT_EQ(Tray.Icons().size(), 2);
  // The pixel at 8,8 of the shown icon has the first picture's colour.
  EXPECT_EQ(Icon()->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
  Tray.SetIcons({});
  // With no pictures the icon is null.
  EXPECT_TRUE(Icon()->icon().isNull());
}

TEST_F(TrayIconTest, WithoutANotificationAreaShowingTheIconFailsAndItStaysHidden) {
  // The test relies on the offscreen platform having no notification area, and stops here when one
  // exists.
  ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
  Tray.SetIcons({Filled(Qt::red)});
  try {
    // Showing the icon throws the component's Exception; FAIL is reached only if it does not.
    Tray.SetVisible(true);
    FAIL() << "no failure";
  } catch (const Exception& failure) {
    EXPECT_EQ(failure.Message(), "Cannot Create System Shell Notification Icon");
  }
  EXPECT_FALSE(Tray.Visible());
  EXPECT_FALSE(Icon()->isVisible());
  // Hiding an icon that never showed does not throw.
  Tray.SetVisible(false);
  EXPECT_FALSE(Tray.Visible());
}

TEST(VelmoraTrayFormTest, WithoutANotificationAreaTheFormCannotBeMade) {
  TestMachine machine;
  // Top-level widgets are counted first, so that one left behind by the failed constructor would
  // show in the count.
  const size_t windows = QApplication::topLevelWidgets().size();
  try {
    TVelmoraTray form(nullptr);
    FAIL() << "the form was made";
  } catch (const Exception& failure) {
    EXPECT_EQ(failure.Message(), "Cannot Create System Shell Notification Icon");
  }
  EXPECT_EQ(FirstPaintDone, 0);
  EXPECT_EQ(static_cast<size_t>(QApplication::topLevelWidgets().size()), windows);
}

// Checks the generated description alone, set up on a plain QWidget, without making a
// TVelmoraTray.
TEST(VelmoraTrayFormTest, ItsDescriptionHasTheMenuInOrder) {
  QWidget form;
  Ui::TVelmoraTray ui;
  ui.setupUi(&form);
  EXPECT_EQ(form.objectName(), u"TVelmoraTray");
  const QList<QAction*> items = ui.TrayPopupMenu->actions();
  // Three items: Show, the separator N1, then Exit.
  ASSERT_EQ(items.size(), 3);
  EXPECT_EQ(items[0], ui.Show);
  EXPECT_EQ(items[0]->text(), u"Launch Velmora");
  EXPECT_EQ(items[1], ui.N1);
  EXPECT_TRUE(items[1]->isSeparator());
  EXPECT_EQ(items[2], ui.Exit);
  EXPECT_EQ(items[2]->text(), u"Exit");
}

}  // namespace

#include "TrayIconTest.moc"
