/*
 * Finds controls and tree nodes of the main window and drives them with mouse and key events sent
 * through QTest. Node numbers nodes depth-first, and PageOf and ShowPageOf assume that node i
 * shows page kPages[i], so the array must follow the tree's order. A missing node, page or free
 * point throws std::runtime_error.
 */
#include "WindowDriving.h"

#include "Windowmain.h"

#include <framework/Text.h>

#include <QLineEdit>
#include <QScrollArea>
#include <QStyleOptionButton>
#include <QTest>

#include <stdexcept>

namespace velmora::test {

// Entry i is the page that node i shows; PageOf tries them in this order and returns the first
// match.
const char* const kPages[9] = {"SystemScrollBox",   "SystemSpeedScrollBox", "SettingsScrollBox",
                               "SafetyScrollBox",   "UtilitesScrollBox",    "InetScrollBox",
                               "NetScrollBox",      "HistoryScrollBox",     "ListHistoryScrollBox"};

namespace {

// Each item comes before its children: top-level A with children B and C, then D, gives A=0, B=1,
// C=2, D=3.
void Collect(QTreeWidgetItem* item, std::vector<QTreeWidgetItem*>& nodes) {
  nodes.push_back(item);
  for (int i = 0; i < item->childCount(); ++i) Collect(item->child(i), nodes);
}

}  // namespace

QTreeWidgetItem* Node(QTreeWidget* tree, int index) {
  std::vector<QTreeWidgetItem*> nodes;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) Collect(tree->topLevelItem(i), nodes);
  // Any index out of range, negative ones included, gives null instead of throwing.
  return index >= 0 && index < static_cast<int>(nodes.size()) ? nodes[static_cast<size_t>(index)] : nullptr;
}

void ClickNode(TMainWindowForm* window, int index) {
  QTreeWidget* tree = window->MuneTreeView;
  QTreeWidgetItem* node = Node(tree, index);
  if (node == nullptr) throw std::runtime_error("no tree node " + std::to_string(index));
  // The node is scrolled into the viewport first, because its rectangle is where the click lands.
  tree->scrollToItem(node);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
}

int PageOf(TMainWindowForm* window, QWidget* control) {
  for (int i = 0; i < 9; ++i) {
    QWidget* page = Control(window, kPages[i]);
    // A page matches when it is the control itself or one of its ancestors; pages that cannot be
    // found are skipped.
    if (page != nullptr && (page == control || page->isAncestorOf(control))) return i;
  }
  return -1;
}

void ShowPageOf(TMainWindowForm* window, QWidget* control) {
  const int index = PageOf(window, control);
  if (index == -1) throw std::runtime_error("no page holds " + control->objectName().toStdString());
  QWidget* page = Control(window, kPages[index]);
  // The node is clicked only when the page is hidden, so a page already shown gets no extra click.
  if (!page->isVisible()) ClickNode(window, index);
  // Only a page that is a scroll area can scroll to the control; any other page is left as shown.
  if (auto* area = qobject_cast<QScrollArea*>(page)) area->ensureWidgetVisible(control);
}

void ClickBox(QCheckBox* box) {
  QStyleOptionButton option;
  option.initFrom(box);
  // The indicator's rectangle comes from the style, so the click hits the mark itself and not the
  // label text.
  const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
  QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
}

void SetBox(QCheckBox* box, bool checked) {
  // Nothing is sent when the box already has the wanted state.
  if (box->isChecked() != checked) ClickBox(box);
}

void TypeOver(QWidget* edit, const std::string& ansi) {
  QWidget* target = edit;
  // A spin edit keeps its text in an inner QLineEdit, so the keys go there.
  if (QLineEdit* inner = edit->findChild<QLineEdit*>()) target = inner;
  // The click gives the edit focus before Ctrl+A selects all of its text.
  QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(3, target->height() / 2));
  QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
  // With no text to type, Backspace deletes the selection.
  if (ansi.empty())
    QTest::keyClick(target, Qt::Key_Backspace);
  else
    // One key per character, with its text: QTest's own typing knows only ASCII.
    for (const QChar c : framework::ToQt(ansi))
      QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void ClickFree(QWidget* control) {
  // Points on a 3-pixel grid starting at (2,2) are tried row by row; the first one with no child
  // under it gets the click.
  for (int y = 2; y < control->height(); y += 3)
    for (int x = 2; x < control->width(); x += 3) {
      const QPoint point(x, y);
      if (control->childAt(point) == nullptr) {
        QTest::mouseClick(control, Qt::LeftButton, {}, point);
        return;
      }
    }
  throw std::runtime_error("no free point on " + control->objectName().toStdString());
}

}  // namespace velmora::test
