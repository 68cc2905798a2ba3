// The main window's menu bar from the keyboard, through key events given to
// the window as the keyboard gives them.
#include "SettingsFile.h"
#include "UiTexts.h"
#include "support/qt/MainWindowTesting.h"
#include "support/window/WindowDriving.h"

#include <framework/MenuBarKeys.h>
#include <framework/Text.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>

#include <algorithm>

namespace velmora::test {
namespace {

// Activates the window so that key events reach it, and finds the MenuBarKeys object that handles
// the menu bar's keys.
class MenuKeysTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window));
    Keys = Window->MainMenu->findChild<framework::MenuBarKeys*>();
    ASSERT_NE(Keys, nullptr);
  }

  // Closes any open popup so that the next test does not start with a menu open.
  void TearDown() override {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    MainWindowTest::TearDown();
  }

  // Sends keys to the QWindow rather than to a widget, so they take the path of real keyboard
  // input.
  void Press(Qt::Key key) { QTest::keyClick(Window->windowHandle(), key); }
  void Type(const QString& text) {
    // Each character is sent with Key_unknown to the focused widget, so only its text is
    // delivered.
    for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, c, {});
  }

  framework::MenuBarKeys* Keys = nullptr;
};

class SelectingTest : public MenuKeysTest, public ::testing::WithParamInterface<Qt::Key> {};

// The owner's edit keeps the focus; while the menu is selected a letter is
// no text of the edit's, after Esc it is again.
TEST_P(SelectingTest, SelectsTheFileMenuAndEscGivesTheKeysBackToTheControl) {
  ShowPageOf(Window, Window->UserEdit);
  TypeOver(Window->UserEdit, "Owner");
  ASSERT_EQ(QApplication::focusWidget(), Window->UserEdit);
  // F10 or Alt selects the File menu without opening it; a following X must not reach the edit.
  Press(GetParam());
  EXPECT_EQ(Keys->Selected(), Window->File->menuAction());
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  Press(Qt::Key_X);
  EXPECT_EQ(Window->UserEdit->text(), u"Owner");
  // Esc clears the selection and leaves the focus on the edit, so a lowercase x is then typed into
  // it.
  Press(Qt::Key_Escape);
  EXPECT_EQ(Keys->Selected(), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), Window->UserEdit);
  Press(Qt::Key_X);
  EXPECT_EQ(Window->UserEdit->text(), u"Ownerx");
}

INSTANTIATE_TEST_SUITE_P(Keys, SelectingTest, ::testing::Values(Qt::Key_F10, Qt::Key_Alt));

TEST_F(MenuKeysTest, ALanguageIsChosenFromTheKeyboard) {
  // Choosing node 2 gives the tree the focus, which must come back to it after the menu closes.
  ClickNode(Window, 2);
  ASSERT_EQ(QApplication::focusWidget(), Window->MuneTreeView);
  Press(Qt::Key_F10);
  Press(Qt::Key_Right);
  EXPECT_EQ(Keys->Selected(), Window->MView->menuAction());
  Press(Qt::Key_Down);
  ASSERT_EQ(QApplication::activePopupWidget(), Window->MView);
  EXPECT_EQ(Window->MView->activeAction(), Window->MLanguage->menuAction());
  Press(Qt::Key_Right);
  ASSERT_EQ(QApplication::activePopupWidget(), Window->MLanguage);
  // LanguageNames and LanguageMenuItems are parallel: the same index gives the item of that name.
  const auto russian = std::find(LanguageNames.begin(), LanguageNames.end(), "Russian");
  ASSERT_NE(russian, LanguageNames.end());
  QAction* item = LanguageMenuItems[static_cast<size_t>(russian - LanguageNames.begin())];
  // At most one Down per item, so the loop ends even if the item never becomes active; the ASSERT
  // after it reports that case.
  for (size_t i = 0; i < LanguageMenuItems.size() && Window->MLanguage->activeAction() != item; ++i)
    Press(Qt::Key_Down);
  ASSERT_EQ(Window->MLanguage->activeAction(), item);
  Press(Qt::Key_Return);
  EXPECT_EQ(CurrentLanguage, "Russian");
  EXPECT_EQ(IniValue(Machine, "CURRENT LOCALIZATION"), "Russian");
  EXPECT_TRUE(item->isChecked());
  EXPECT_EQ(Window->MView->title(), framework::ToQt(UiText(UiKey::MViewStr)));
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_EQ(Keys->Selected(), nullptr);
  // The tree has the keyboard again, with its texts in the language chosen.
  EXPECT_EQ(QApplication::focusWidget(), Window->MuneTreeView);
  // Down moves from node 2 to node 3 (row 100). Its page shows, and the title is node 3's text in
  // the language chosen.
  Press(Qt::Key_Down);
  EXPECT_TRUE(Control(Window, kPages[3])->isVisible());
  EXPECT_EQ(Window->InfoStaticText->text(), framework::ToQt(UiText(UiKey::SysSafetyMuneTreeViewStr)));
}

}  // namespace
}  // namespace velmora::test
