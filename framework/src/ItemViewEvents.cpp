/*
 * Provides three helpers for item views. GuardedSelection asks the Changing callback before the
 * current index moves, and allows a selection only of the current row. NodeDrawing lets a callback
 * adjust each item's style option after the default setup. ListClick watches a view's viewport and
 * runs a handler on a left click released inside it, after the view has handled that release
 * itself.
 */
#include <framework/ItemViewEvents.h>

#include <framework/Application.h>

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QMouseEvent>

#include <utility>

namespace framework {

GuardedSelection::GuardedSelection(QAbstractItemModel* model, QObject* parent,
                                   std::function<bool(const QModelIndex&)> changing)
    : QItemSelectionModel(model, parent), Changing(std::move(changing)) {}

void GuardedSelection::setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) {
  // An invalid index or a move to the current index skips the callback. A false answer leaves both
  // the current index and the selection unchanged.
  if (index.isValid() && index != currentIndex() && !Changing(index)) return;
  QItemSelectionModel::setCurrentIndex(index, command);
}

void GuardedSelection::select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) {
  // The current node stays selected, as in a tree view on Windows: a click on
  // the empty area would clear the selection, a Ctrl+click deselect it.
  const QModelIndex current = currentIndex();
  if (current.isValid() && (!selection.contains(current) || (command & (Deselect | Toggle)))) return;
  // Every selected index must lie in the current row, meaning the same row and parent. With
  // current row 2, a selection spanning rows 2 and 3 is dropped whole.
  for (const QModelIndex& index : selection.indexes())
    if (index.row() != currentIndex().row() || index.parent() != currentIndex().parent()) return;
  QItemSelectionModel::select(selection, command);
}

NodeDrawing::NodeDrawing(QObject* parent, std::function<void(QStyleOptionViewItem&, const QModelIndex&)> draw)
    : QStyledItemDelegate(parent), Draw(std::move(draw)) {}

void NodeDrawing::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  // Runs after the default setup, so the callback's changes win.
  Draw(*option, index);
}

ListClick::ListClick(QAbstractItemView* list, std::function<void()> handler)
    : QObject(list), Handler(std::move(handler)) {
  list->viewport()->installEventFilter(this);
}

bool ListClick::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress)
    Pressed = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
  // Delivering blocks the release that is re-sent below from being handled again.
  if (event->type() != QEvent::MouseButtonRelease || !Pressed || Delivering) return false;
  Pressed = false;
  const auto* release = static_cast<QMouseEvent*>(event);
  // A release outside the viewport cancels the click.
  if (release->button() != Qt::LeftButton ||
      !static_cast<QWidget*>(watched)->rect().contains(release->position().toPoint()))
    return false;
  Delivering = true;
  // The view handles the release first, so its selection is updated before the handler runs.
  // Returning true keeps the release from reaching the view twice.
  QCoreApplication::sendEvent(watched, event);
  Delivering = false;
  framework::Handler(Handler)();
  return true;
}

}  // namespace framework
