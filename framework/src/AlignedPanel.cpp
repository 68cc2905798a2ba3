/*
 * Lines up the editors of a panel by giving every caption the same minimum width. On a layout
 * request or polish event, the panel scans all of its child layouts. A caption is the widget just
 * left of a spin box, combo box or line edit: the cell one column to the left in a grid layout, or
 * the previous item in a left-to-right box layout. Each caption then gets the widest caption's
 * size hint as its minimum width.
 */
#include <framework/AlignedPanel.h>

#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLineEdit>

#include <algorithm>
#include <vector>

namespace {

bool IsEditor(const QWidget* widget) {
  return qobject_cast<const QAbstractSpinBox*>(widget) != nullptr ||
         qobject_cast<const QComboBox*>(widget) != nullptr || qobject_cast<const QLineEdit*>(widget) != nullptr;
}

QWidget* WidgetAt(const QLayoutItem* item) { return item != nullptr ? item->widget() : nullptr; }

// The captions of the editors placed by one layout.
void CollectCaptions(QLayout* layout, std::vector<QWidget*>& captions) {
  if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
    for (int i = 0; i < grid->count(); ++i) {
      int row = 0, column = 0, rows = 0, columns = 0;
      grid->getItemPosition(i, &row, &column, &rows, &columns);
      QWidget* editor = WidgetAt(grid->itemAt(i));
      // Column 0 has no cell to its left, so an editor there has no caption.
      if (column == 0 || editor == nullptr || !IsEditor(editor)) continue;
      if (QWidget* caption = WidgetAt(grid->itemAtPosition(row, column - 1))) captions.push_back(caption);
    }
  } else if (auto* box = qobject_cast<QBoxLayout*>(layout);
             box != nullptr && box->direction() == QBoxLayout::LeftToRight) {
    // Starts at 1 because the first item has no item before it to act as its caption.
    for (int i = 1; i < box->count(); ++i) {
      QWidget* editor = WidgetAt(box->itemAt(i));
      if (editor == nullptr || !IsEditor(editor)) continue;
      if (QWidget* caption = WidgetAt(box->itemAt(i - 1))) captions.push_back(caption);
    }
  }
}

}  // namespace

TAlignedPanel::TAlignedPanel(QWidget* parent) : QWidget(parent) {}

bool TAlignedPanel::event(QEvent* event) {
  // A caption's new text reaches the panel as a request to lay it out again.
  if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Polish) AlignEditors();
  return QWidget::event(event);
}

void TAlignedPanel::AlignEditors() {
  std::vector<QWidget*> captions;
  for (QLayout* layout : findChildren<QLayout*>()) CollectCaptions(layout, captions);
  int width = 0;
  // For example, captions with size hints of 40 and 65 both get a minimum width of 65. With no
  // captions, the width stays 0 and the next loop sets nothing.
  for (const QWidget* caption : captions) width = std::max(width, caption->sizeHint().width());
  for (QWidget* caption : captions) caption->setMinimumWidth(width);
}
