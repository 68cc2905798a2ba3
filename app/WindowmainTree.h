// The main window's page tree, for every file of the window: its nodes by
// absolute index (their depth-first order) and the picture of each.
#pragma once

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

// The picture of each tree node, by the node's absolute index.
inline constexpr int NodeImages[] = {0, 4, 3, 6, 5, 1, 4, 7, 8};
inline constexpr int PageCount = 9;

// A node's index in depth-first order; -1 for no node.
inline int AbsoluteIndex(QTreeWidget* tree, const QTreeWidgetItem* node) {
  int index = 0;
  for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it, ++index)
    if (*it == node) return index;
  return -1;
}

inline QTreeWidgetItem* NodeAt(QTreeWidget* tree, int index) {
  QTreeWidgetItemIterator it(tree);
  for (; *it != nullptr && index > 0; ++it) --index;
  return *it;
}
