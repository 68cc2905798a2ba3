// The page tree: each node shows its page with its title and picture in the
// top bar; the three overview nodes are drawn bold.
#include "UiTexts.h"
#include "support/qt/MainWindowTesting.h"
#include "support/window/WindowDriving.h"

#include <framework/Text.h>

#include <QLabel>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleOptionViewItem>

#include <ctime>
#include <ostream>

namespace velmora::test {
namespace {

using PagesTest = MainWindowTest;

const int kImages[9] = {0, 4, 3, 6, 5, 1, 4, 7, 8};

// Builds the resource path with a two-digit number, so index 6 loads ":/images16/06.png". The
// image is converted to ARGB32 so that an equality check against a shown pixmap does not fail on
// pixel format alone.
QImage Picture(int index) {
  return QPixmap(QString::asprintf(":/images16/%02d.png", index)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Takes the same ARGB32 conversion as Picture, so both sides of a comparison share one format.
QImage Shown(QLabel* label) {
  return label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Node(tree, i) must give a node for each index 0 to 8. Every node with children must start
// expanded.
TEST_F(PagesTest, TheTreeHasNineExpandedNodes) {
  for (int i = 0; i < 9; ++i) {
    QTreeWidgetItem* node = Node(Window->MuneTreeView, i);
    ASSERT_NE(node, nullptr) << i;
    if (node->childCount() > 0) {
      EXPECT_TRUE(node->isExpanded()) << i;
    }
  }
  // No tenth node: the tree holds exactly nine.
  EXPECT_EQ(Node(Window->MuneTreeView, 9), nullptr);
  // These three parent links fix the tree's shape. The parents, nodes 0, 5 and 7, are the ones the
  // later tests expect in bold.
  EXPECT_EQ(Node(Window->MuneTreeView, 1)->parent(), Node(Window->MuneTreeView, 0));
  EXPECT_EQ(Node(Window->MuneTreeView, 6)->parent(), Node(Window->MuneTreeView, 5));
  EXPECT_EQ(Node(Window->MuneTreeView, 8)->parent(), Node(Window->MuneTreeView, 7));
}

TEST_F(PagesTest, EachNodeShowsItsPage) {
  // Fails at once if the resource is missing, rather than letting every picture check compare
  // empty images.
  ASSERT_FALSE(Picture(0).isNull());
  // Two passes, so that every node is also reached from another page.
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < 9; ++i) {
      SCOPED_TRACE(i);
      // The first pass visits 0 to 8 and the second visits 8 down to 0. So node 4, for example, is
      // reached once from node 3's page and once from node 5's.
      const int index = pass == 0 ? i : 8 - i;
      ClickNode(Window, index);
      // Exactly one of the nine pages is visible, the clicked node's, and the other eight are
      // hidden.
      for (int page = 0; page < 9; ++page)
        EXPECT_EQ(Control(Window, kPages[page])->isVisible(), page == index) << kPages[page];
      QTreeWidgetItem* node = Node(Window->MuneTreeView, index);
      // The top bar repeats the node's own text from column 0, and the picture is picked through
      // kImages by node index.
      EXPECT_EQ(Window->InfoStaticText->text(), node->text(0));
      EXPECT_EQ(Shown(Window->Image1), Picture(kImages[index]));
    }
}

TEST_F(PagesTest, SwitchingPagesDisablesRestore) {
  // A single planted event with a record id and the current time, cast to the 32-bit field, is
  // enough for the list to show one row.
  Window->HistoryEvents.resize(1);
  Window->HistoryEvents[0].RecordID = 1;
  Window->HistoryEvents[0].Time = static_cast<int32_t>(std::time(nullptr));
  Window->FillHistoryList();
  // Node 8 is shown first so that the list's row has a place on screen where it can be clicked.
  ClickNode(Window, 8);
  QTreeWidget* list = Window->HistoryListView;
  ASSERT_EQ(list->topLevelItemCount(), 1);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
  // This must hold before switching pages. A button that was never enabled would make the final
  // check pass for no reason.
  ASSERT_TRUE(Window->restoreSpeedButton->isEnabled());
  ClickNode(Window, 7);
  EXPECT_FALSE(Window->restoreSpeedButton->isEnabled());
}

// A click that would leave the tree with no node selected, as a tree view on
// Windows never is: on its empty area, also with Ctrl, and Ctrl on the node.
struct KeptSelectionCase {
  // Used both as the printed case and as the gtest test name through the instantiation's lambda.
  const char* Name;
  // True clicks the centre of node 2's row; false clicks the empty point below the last node.
  bool OnNode;
  Qt::KeyboardModifiers Keys;
};

void PrintTo(const KeptSelectionCase& c, std::ostream* out) { *out << c.Name; }

class TreeSelectionTest : public MainWindowTest, public ::testing::WithParamInterface<KeptSelectionCase> {};

TEST_P(TreeSelectionTest, TheShownPagesNodeStaysSelected) {
  QTreeWidget* tree = Window->MuneTreeView;
  ClickNode(Window, 2);
  const QRect last = tree->visualItemRect(Node(tree, 8));
  // Thirty pixels below the bottom of node 8's row, at that row's horizontal centre.
  const QPoint empty(last.center().x(), last.bottom() + 30);
  // Guards that the empty-area cases really miss every node; otherwise they would test a plain
  // node click.
  ASSERT_EQ(tree->itemAt(empty), nullptr);
  const QPoint at = GetParam().OnNode ? tree->visualItemRect(Node(tree, 2)).center() : empty;
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, GetParam().Keys, at);
  // Both the current item and the whole selection must still be node 2 alone.
  EXPECT_EQ(tree->currentItem(), Node(tree, 2));
  EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem*>{Node(tree, 2)});
  for (int page = 0; page < 9; ++page) EXPECT_EQ(Control(Window, kPages[page])->isVisible(), page == 2) << kPages[page];
  EXPECT_EQ(Window->InfoStaticText->text(), Node(tree, 2)->text(0));
  // The keyboard goes on from the node.
  QTest::keyClick(tree, Qt::Key_Down);
  // Down moves to node 3 only if the current item stayed on node 2 after the click.
  EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem*>{Node(tree, 3)});
  EXPECT_TRUE(Control(Window, kPages[3])->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Clicks, TreeSelectionTest,
                         ::testing::Values(KeptSelectionCase{"EmptyArea", false, {}},
                                           KeptSelectionCase{"EmptyAreaWithCtrl", false, Qt::ControlModifier},
                                           KeptSelectionCase{"NodeWithCtrl", true, Qt::ControlModifier}),
                         [](const ::testing::TestParamInfo<KeptSelectionCase>& info) { return info.param.Name; });

// The drawing handler gives the font each node is drawn with.
TEST_F(PagesTest, OverviewNodesAreBold) {
  for (int i = 0; i < 9; ++i) {
    QTreeWidgetItem* node = Node(Window->MuneTreeView, i);
    ASSERT_NE(node, nullptr);
    // The option starts with the tree's font, so the handler's change shows against a known base.
    QStyleOptionViewItem option;
    option.font = Window->MuneTreeView->font();
    // The drawing handler is called directly, with no painting, and edits option.font in place.
    // Only nodes 0, 5 and 7 must come back bold.
    Window->MuneTreeViewAdvancedCustomDrawItem(Window->MuneTreeView, node, option);
    EXPECT_EQ(option.font.bold(), i == 0 || i == 5 || i == 7) << i;
  }
}

// Records the place and font of every item that a view draws.
class DrawnItems : public QProxyStyle {
 public:
  // Records only item-view cells that carry a view-item option. It then draws through the base
  // style, so painting is unchanged.
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    if (element == CE_ItemViewItem)
      if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option))
        Drawn.emplace_back(item->rect, item->font);
    QProxyStyle::drawControl(element, option, painter, widget);
  }

  // Mutable because drawControl is const. Entries are kept in the order the cells are drawn.
  mutable std::vector<std::pair<QRect, QFont>> Drawn;
};

// What the tree paints: the overview nodes in a bold font, the others in the
// tree's own.
TEST_F(PagesTest, OverviewNodesAreDrawnBold) {
  QTreeWidget* tree = Window->MuneTreeView;
  DrawnItems drawn;
  tree->setStyle(&drawn);
  // Declared after drawn, so it is destroyed first. The tree drops the recording style before that
  // style goes away, also when an ASSERT returns early.
  const struct Restore {
    QWidget* View;
    ~Restore() { View->setStyle(nullptr); }
  } restore{tree};
  // Rendering the tree to a pixmap makes the style draw each visible row once.
  tree->grab();
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    // Every recorded cell whose rect crosses this node's row counts as part of the node. Each such
    // cell must have the expected weight.
    const QRect row = tree->visualItemRect(Node(tree, i));
    std::vector<QFont> fonts;
    for (const auto& [rect, font] : drawn.Drawn)
      if (rect.intersects(row)) fonts.push_back(font);
    // A row with no drawn cell would make the weight checks pass vacuously.
    ASSERT_FALSE(fonts.empty());
    for (const QFont& font : fonts) EXPECT_EQ(font.bold(), i == 0 || i == 5 || i == 7);
    // Only the weight changes; the face stays the tree's own.
    EXPECT_EQ(fonts.front().family(), tree->font().family());
  }
}

TEST_F(PagesTest, NodeTextsAreTheLanguagesTexts) {
  // Keys listed in node order, so node i must show the language text of keys[i], converted with
  // framework::ToQt.
  const UiKey keys[9] = {
      UiKey::SysMuneTreeViewStr,       UiKey::SysSpeedMuneTreeViewStr,  UiKey::SysTuningMuneTreeViewStr,
      UiKey::SysSafetyMuneTreeViewStr, UiKey::SysUtilitMuneTreeViewStr, UiKey::InetMuneTreeViewStr,
      UiKey::InetSpeedMuneTreeViewStr, UiKey::HistoryMuneTreeViewStr,   UiKey::HistoryListMuneTreeViewStr};
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(Node(Window->MuneTreeView, i)->text(0), framework::ToQt(UiText(keys[i]))) << i;
}

}  // namespace
}  // namespace velmora::test
