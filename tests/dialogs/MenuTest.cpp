// The help menu's About item and the three product items open their dialogs
// modally on the main window and leave nothing behind.
#include "support/qt/MainWindowTesting.h"

#include <QAction>
#include <QApplication>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <ostream>
#include <string>

namespace {

struct MenuCase {
  const char* Item;
  const char* DialogClass;
  const char* Title;
};

void PrintTo(const MenuCase& c, std::ostream* out) { *out << c.Item << " opens " << c.DialogClass; }

const MenuCase kItems[] = {
    {"MAbout", "TAboutForm", "About Velmora"},
    {"ZoltEye", "TFormZoltEye", "ZoltEye"},
    {"ZoltSecurity", "TZoltSecurityForm", "ZoltSecurity"},
    {"ZoltForum", "TZoltForumForm", "ZoltForum"},
};

QSet<QWidget*> TopLevelWindows() {
  const QWidgetList windows = QApplication::topLevelWidgets();
  return QSet<QWidget*>(windows.begin(), windows.end());
}

class MenuTest : public velmora::test::MainWindowTest, public ::testing::WithParamInterface<MenuCase> {
 protected:
  struct Seen {
    std::string Class;
    std::string Title;
    QWidget* Owner = nullptr;
  };

  // Triggers the item and closes the modal dialog it opens with the close
  // box; what the dialog was. The item returns once the modal loop ends.
  Seen Open(QAction* item) {
    Seen seen;
    QTimer::singleShot(0, Window, [&] {
      QWidget* dialog = nullptr;
      if (!QTest::qWaitFor([&] { return (dialog = QApplication::activeModalWidget()) != nullptr; }, 3000)) return;
      seen.Class = dialog->metaObject()->className();
      seen.Title = dialog->windowTitle().toStdString();
      seen.Owner = dialog->parentWidget();
      dialog->windowHandle()->close();
    });
    item->trigger();
    return seen;
  }
};

TEST_P(MenuTest, TheItemOpensItsDialogOnTheMainWindowUntilItCloses) {
  const MenuCase& c = GetParam();
  auto* item = Window->findChild<QAction*>(c.Item);
  ASSERT_NE(item, nullptr);
  const QSet<QWidget*> before = TopLevelWindows();
  for (int opening = 0; opening < 5; ++opening) {
    const Seen seen = Open(item);
    EXPECT_EQ(seen.Class, c.DialogClass);
    EXPECT_EQ(seen.Title, c.Title);
    EXPECT_EQ(seen.Owner, Window);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
  EXPECT_EQ(TopLevelWindows(), before);
  for (QWidget* widget : QApplication::allWidgets())
    EXPECT_STRNE(widget->metaObject()->className(), c.DialogClass);
  EXPECT_TRUE(Boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(HelpMenu, MenuTest, ::testing::ValuesIn(kItems),
                         [](const ::testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.Item); });

}  // namespace
