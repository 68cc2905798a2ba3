// The settings pages of the main window: the editors of a page's groups
// start in one column, whichever language gives the captions before them.
#include "support/qt/MainWindowTesting.h"
#include "support/window/WindowDriving.h"

#include <framework/Text.h>

#include <QAction>
#include <QMenu>
#include <QTest>

#include <map>
#include <string>
#include <vector>

namespace velmora::test {
namespace {

using EditorColumnTest = MainWindowTest;

struct PageCase {
  int Node;
  std::vector<const char*> Editors;
};

const PageCase kPageCases[] = {
    {1, {"StartMenuDelay_DELAYCSpinEdit", "ContigFileAllocSizeComboBox"}},
    {2, {"SynchronizationTimeCSpinEdit", "HiGroupEdit", "TextHiGroupEdit", "UserEdit", "FirmaEdit"}},
    {3,
     {"ServiceTimeOutValue_TIMEOUTCSpinEdit", "ApplicationTimeOutValue_TIMEOUTCSpinEdit",
      "HungApplicationTimeOutValue_TIMEOUTCSpinEdit"}},
    {6, {"VUnitSizeCSpinEdit", "VDefaultTimetoLiveSettingCSpinEdit", "VTCPIPWindowSizeCSpinEdit"}},
};

// The left edge of each editor on its page, by name.
std::map<std::string, int> LeftEdges(TMainWindowForm* window, const PageCase& page) {
  QWidget* shown = Control(window, kPages[page.Node]);
  std::map<std::string, int> edges;
  for (const char* name : page.Editors) edges[name] = Control(window, name)->mapTo(shown, QPoint(0, 0)).x();
  return edges;
}

bool InOneColumn(const std::map<std::string, int>& edges) {
  for (const auto& [name, left] : edges)
    if (left != edges.begin()->second) return false;
  return true;
}

void ChooseLanguage(TMainWindowForm* window, const std::string& language) {
  for (QAction* item : window->MLanguage->actions())
    if (framework::FromQt(item->text()) == language) {
      item->trigger();
      return;
    }
  ADD_FAILURE() << "no language " << language;
}

TEST_F(EditorColumnTest, EachPagesEditorsStartInOneColumnInEveryLanguage) {
  for (const char* language : {"English", "Russian", "English"}) {
    SCOPED_TRACE(language);
    ChooseLanguage(Window, language);
    for (const PageCase& page : kPageCases) {
      SCOPED_TRACE(kPages[page.Node]);
      ClickNode(Window, page.Node);
      // The captions' new widths take effect as the page is laid out again.
      const bool aligned = QTest::qWaitFor([&] { return InOneColumn(LeftEdges(Window, page)); }, 2000);
      EXPECT_TRUE(aligned) << ::testing::PrintToString(LeftEdges(Window, page));
      // The captions before the editors are shown whole.
      for (const char* name : page.Editors) {
        const QWidget* editor = Control(Window, name);
        const QWidget* group = editor->parentWidget();
        for (const QWidget* caption : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
          const QRect place = caption->geometry();
          const QRect row = editor->geometry();
          if (caption->isVisible() && place.right() < row.left() && place.top() < row.bottom() &&
              place.bottom() > row.top()) {
            EXPECT_GE(caption->width(), caption->sizeHint().width()) << caption->objectName().toStdString();
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace velmora::test
