// The keyboard of a menu bar, through key events given to the window as the
// platform gives them: they reach the focused control unless the bar takes
// them.
#include <framework/MenuBarKeys.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A window with the menus File (Open, a separator, Exit), View (a disabled
// Zoom, then Full), a hidden menu, Help (About) and the plain title Go, an
// edit that has the focus and a Ctrl+Q shortcut.
class MenuBarKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Window = std::make_unique<QMainWindow>();
    QMenuBar* bar = Window->menuBar();
    File = bar->addMenu(u"File"_qs);
    Open = File->addAction(u"Open"_qs);
    File->addSeparator();
    Exit = File->addAction(u"Exit"_qs);
    View = bar->addMenu(u"View"_qs);
    View->addAction(u"Zoom"_qs)->setEnabled(false);
    Full = View->addAction(u"Full"_qs);
    bar->addMenu(u"Hidden"_qs)->menuAction()->setVisible(false);
    Help = bar->addMenu(u"Help"_qs);
    Help->addAction(u"About"_qs);
    Go = bar->addAction(u"Go"_qs);
    auto* centre = new QWidget(Window.get());
    auto* layout = new QVBoxLayout(centre);
    Edit = new QLineEdit(centre);
    layout->addWidget(Edit);
    Window->setCentralWidget(centre);
    auto* quit = new QShortcut(QKeySequence(u"Ctrl+Q"_qs), Window.get());
    QObject::connect(quit, &QShortcut::activated, [this] { ++Quits; });
    QObject::connect(Exit, &QAction::triggered, [this] { ++Exits; });
    QObject::connect(Go, &QAction::triggered, [this] { ++Gone; });
    Keys = new framework::MenuBarKeys(bar);
    Window->show();
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    Edit->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), Edit);
  }

  void TearDown() override {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  }

  // A key pressed and released on the window, as the keyboard gives it.
  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(Window->windowHandle(), key, modifiers);
  }

  QAction* Selected() const { return Keys->Selected(); }
  QWidget* Popup() const { return QApplication::activePopupWidget(); }

  // The bar has left the keyboard: no title selected, no menu open, the
  // focus and the keys with the edit.
  void ExpectLeft() {
    EXPECT_EQ(Selected(), nullptr);
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), Edit);
    Edit->clear();
    Press(Qt::Key_X);
    EXPECT_EQ(Edit->text(), u"x");
  }

  std::unique_ptr<QMainWindow> Window;
  QMenu* File = nullptr;
  QMenu* View = nullptr;
  QMenu* Help = nullptr;
  QAction* Open = nullptr;
  QAction* Exit = nullptr;
  QAction* Full = nullptr;
  QAction* Go = nullptr;
  QLineEdit* Edit = nullptr;
  framework::MenuBarKeys* Keys = nullptr;
  int Quits = 0;
  int Exits = 0;
  int Gone = 0;
};

// The colour of the bar's pixels at the middle of the title, as painted.
QColor PaintedAt(QMenuBar* bar, QAction* title) {
  const QImage image = bar->grab().toImage();
  const QRect rect = bar->actionGeometry(title);
  return image.pixelColor(rect.left() + 2, rect.center().y());
}

// F10, or Alt pressed and released alone.
class TriggerTest : public MenuBarKeysTest, public ::testing::WithParamInterface<Qt::Key> {};

TEST_P(TriggerTest, SelectsTheFirstTitleWithoutOpeningItAndLeavesTheFocus) {
  QMenuBar* bar = Window->menuBar();
  const QColor plain = PaintedAt(bar, File->menuAction());
  Press(GetParam());
  EXPECT_EQ(Selected(), File->menuAction());
  EXPECT_EQ(Popup(), nullptr);
  EXPECT_FALSE(File->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), Edit);
  // The title shows selected.
  EXPECT_NE(PaintedAt(bar, File->menuAction()), plain);
  EXPECT_EQ(PaintedAt(bar, View->menuAction()), PaintedAt(bar, Help->menuAction()));
  // The same key again leaves the bar.
  Press(GetParam());
  ExpectLeft();
  EXPECT_EQ(PaintedAt(bar, File->menuAction()), plain);
}

TEST_P(TriggerTest, EscLeavesTheBar) {
  Press(GetParam());
  ASSERT_EQ(Selected(), File->menuAction());
  Press(Qt::Key_Escape);
  ExpectLeft();
}

INSTANTIATE_TEST_SUITE_P(Keys, TriggerTest, ::testing::Values(Qt::Key_F10, Qt::Key_Alt));

TEST_F(MenuBarKeysTest, LeftAndRightMoveBetweenTheShownTitlesRoundTheEnds) {
  Press(Qt::Key_F10);
  Press(Qt::Key_Right);
  EXPECT_EQ(Selected(), View->menuAction());
  Press(Qt::Key_Right);
  EXPECT_EQ(Selected(), Help->menuAction());
  Press(Qt::Key_Right);
  EXPECT_EQ(Selected(), Go);
  Press(Qt::Key_Right);
  EXPECT_EQ(Selected(), File->menuAction());
  Press(Qt::Key_Left);
  EXPECT_EQ(Selected(), Go);
  Press(Qt::Key_Left);
  EXPECT_EQ(Selected(), Help->menuAction());
  EXPECT_EQ(Popup(), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), Edit);
}

TEST_F(MenuBarKeysTest, TheMouseOverATitleSelectsIt) {
  QMenuBar* bar = Window->menuBar();
  Press(Qt::Key_F10);
  for (QMenu* menu : {View, Help}) {
    QTest::mouseMove(bar, bar->actionGeometry(menu->menuAction()).center());
    EXPECT_TRUE(QTest::qWaitFor([this, menu] { return Selected() == menu->menuAction(); }, 2000));
  }
  EXPECT_EQ(Popup(), nullptr);
}

class OpeningTest : public MenuBarKeysTest, public ::testing::WithParamInterface<Qt::Key> {};

TEST_P(OpeningTest, OpensTheSelectedMenuAtItsFirstItemThatCanBeChosen) {
  Press(Qt::Key_F10);
  Press(Qt::Key_Right);
  Press(GetParam());
  EXPECT_EQ(Popup(), View);
  EXPECT_TRUE(View->isVisible());
  EXPECT_EQ(View->activeAction(), Full);
  EXPECT_EQ(Window->menuBar()->activeAction(), View->menuAction());
  EXPECT_EQ(Selected(), nullptr);
  // An open menu's Left and Right open the menu beside it, as Qt's menus do.
  Press(Qt::Key_Left);
  EXPECT_TRUE(QTest::qWaitFor([this] { return Popup() == File; }, 2000));
}

INSTANTIATE_TEST_SUITE_P(Keys, OpeningTest, ::testing::Values(Qt::Key_Down, Qt::Key_Return, Qt::Key_Enter));

TEST_F(MenuBarKeysTest, EscInAnOpenMenuClosesItAndKeepsItsTitleSelected) {
  Press(Qt::Key_F10);
  Press(Qt::Key_Right);
  Press(Qt::Key_Down);
  ASSERT_EQ(Popup(), View);
  Press(Qt::Key_Escape);
  EXPECT_EQ(Popup(), nullptr);
  EXPECT_FALSE(View->isVisible());
  EXPECT_EQ(Selected(), View->menuAction());
  // Still the bar's keyboard: the menu opens again, and so does the next one.
  Press(Qt::Key_Down);
  EXPECT_EQ(Popup(), View);
  Press(Qt::Key_Escape);
  Press(Qt::Key_Right);
  EXPECT_EQ(Selected(), Help->menuAction());
  Press(Qt::Key_Escape);
  ExpectLeft();
}

TEST_F(MenuBarKeysTest, AnItemChosenFromTheKeyboardRunsAndTheFocusIsWhereItWas) {
  Press(Qt::Key_F10);
  Press(Qt::Key_Down);
  ASSERT_EQ(Popup(), File);
  EXPECT_EQ(File->activeAction(), Open);
  Press(Qt::Key_Down);
  EXPECT_EQ(File->activeAction(), Exit);
  Press(Qt::Key_Return);
  EXPECT_EQ(Exits, 1);
  ExpectLeft();
}

TEST_F(MenuBarKeysTest, EnterOnAPlainTitleRunsIt) {
  Press(Qt::Key_F10);
  Press(Qt::Key_Left);
  ASSERT_EQ(Selected(), Go);
  Press(Qt::Key_Return);
  EXPECT_EQ(Gone, 1);
  ExpectLeft();
}

TEST_F(MenuBarKeysTest, WhileATitleIsSelectedNeitherTheControlNorAShortcutGetsAKey) {
  Press(Qt::Key_F10);
  Press(Qt::Key_A);
  Press(Qt::Key_Q, Qt::ControlModifier);
  Press(Qt::Key_Tab);
  EXPECT_EQ(Edit->text(), u"");
  EXPECT_EQ(Quits, 0);
  EXPECT_EQ(Selected(), File->menuAction());
  EXPECT_EQ(QApplication::focusWidget(), Edit);
  Press(Qt::Key_Escape);
  Press(Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(Quits, 1);
}

// Alt+F has no menu, the titles having no mnemonic: Alt with another key, or
// a click, between its press and release is no Alt alone.
TEST_F(MenuBarKeysTest, OnlyAltAloneSelectsTheBar) {
  Press(Qt::Key_F, Qt::AltModifier);
  EXPECT_EQ(Selected(), nullptr);
  EXPECT_EQ(Popup(), nullptr);
  QTest::keyPress(Window->windowHandle(), Qt::Key_Alt);
  QTest::mouseClick(Edit, Qt::LeftButton);
  QTest::keyRelease(Window->windowHandle(), Qt::Key_Alt);
  EXPECT_EQ(Selected(), nullptr);
  Press(Qt::Key_Alt, Qt::ControlModifier);
  EXPECT_EQ(Selected(), nullptr);
  Press(Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_EQ(Selected(), nullptr);
  Press(Qt::Key_Alt);
  EXPECT_EQ(Selected(), File->menuAction());
}

TEST_F(MenuBarKeysTest, AClickLeavesTheBar) {
  Press(Qt::Key_F10);
  ASSERT_EQ(Selected(), File->menuAction());
  QTest::mouseClick(Edit, Qt::LeftButton);
  ExpectLeft();
}

// A style that gives menu bars an Alt navigation of its own leaves the bar
// to these keys alone.
TEST_F(MenuBarKeysTest, AStyleWithItsOwnAltNavigationTakesTheBarNoSecondTime) {
  std::unique_ptr<QStyle> windows(QStyleFactory::create(u"Windows"_qs));
  ASSERT_NE(windows, nullptr);
  QMenuBar* bar = Window->menuBar();
  ASSERT_TRUE(windows->styleHint(QStyle::SH_MenuBar_AltKeyNavigation, nullptr, bar));
  bar->setStyle(windows.get());
  for (const Qt::Key key : {Qt::Key_F10, Qt::Key_Alt}) {
    SCOPED_TRACE(key);
    Press(key);
    EXPECT_EQ(Selected(), File->menuAction());
    EXPECT_EQ(QApplication::focusWidget(), Edit);
    Press(Qt::Key_Right);
    Press(Qt::Key_Down);
    EXPECT_EQ(Popup(), View);
    Press(Qt::Key_Escape);
    EXPECT_EQ(Selected(), View->menuAction());
    Press(Qt::Key_Escape);
    ExpectLeft();
    EXPECT_EQ(bar->activeAction(), nullptr);
  }
  bar->setStyle(nullptr);
}

}  // namespace
