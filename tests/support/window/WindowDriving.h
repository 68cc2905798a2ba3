// Driving the main window through real events: the page of a control shown
// by a click on its tree node, check boxes clicked at their indicator, texts
// typed, labels and group boxes clicked where no control of theirs lies.
#pragma once

#include <QCheckBox>
#include <QTreeWidget>
#include <QWidget>

#include <string>

class TMainWindowForm;

namespace velmora::test {

// The control of the window with this object name, or null.
template <class T = QWidget>
T* Control(QWidget* window, const char* name) {
  return window->findChild<T*>(QString::fromLatin1(name));
}

// The tree node at this absolute (depth-first) index, or null.
QTreeWidgetItem* Node(QTreeWidget* tree, int index);
// The page each tree node shows, by node index.
extern const char* const kPages[9];

// Clicks the tree node.
void ClickNode(TMainWindowForm* window, int index);
// The index of the page that is or holds the control, -1 for a control on
// no page (the top bar's).
int PageOf(TMainWindowForm* window, QWidget* control);
// Shows the page that is or holds the control by clicking its node, and
// scrolls the page to the control; throws for a control on no page.
void ShowPageOf(TMainWindowForm* window, QWidget* control);
// Clicks the check box at its indicator.
void ClickBox(QCheckBox* box);
// Sets the box to checked by clicking it when it is not.
void SetBox(QCheckBox* box, bool checked);
// Selects the whole text of the edit (or spin edit) and types text over it.
void TypeOver(QWidget* edit, const std::string& ansi);
// Clicks a label or group box at a point where none of its children lies.
void ClickFree(QWidget* control);

}  // namespace velmora::test
