// Events of lists and trees that Qt's item views lack: a change of the
// current node that a handler may refuse, a say in how each node is drawn,
// and a click that runs after the view has handled it.
#pragma once

#include <QItemSelectionModel>
#include <QStyledItemDelegate>

#include <functional>

class QAbstractItemView;

namespace framework {

// A view's selection: every change of the current node is offered to the
// changing handler first, and a refused change leaves the selection as it
// was. Once there is a current node, it is the one selected node.
class GuardedSelection : public QItemSelectionModel {
 public:
  GuardedSelection(QAbstractItemModel* model, QObject* parent, std::function<bool(const QModelIndex&)> changing);

  void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override;

  using QItemSelectionModel::select;
  // The view selects the node it was told to make current; after a refused
  // change that is another node than the current one.
  void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override;

 private:
  std::function<bool(const QModelIndex&)> Changing;
};

// Lets a form decide how each node of a view is drawn.
class NodeDrawing : public QStyledItemDelegate {
 public:
  NodeDrawing(QObject* parent, std::function<void(QStyleOptionViewItem&, const QModelIndex&)> draw);

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 private:
  std::function<void(QStyleOptionViewItem&, const QModelIndex&)> Draw;
};

// A left click in a list runs the handler after the list has handled the
// click itself, so that the handler sees the selection the click left: a
// click below the last row clears it only when the button comes up. The
// handler runs as an event handler.
class ListClick : public QObject {
 public:
  ListClick(QAbstractItemView* list, std::function<void()> handler);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void()> Handler;
  bool Pressed = false;
  bool Delivering = false;
};

}  // namespace framework
