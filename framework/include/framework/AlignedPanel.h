// A panel of groups whose editors line up in one column, whatever the
// lengths of their captions in the language shown.
#pragma once

#include <QWidget>

// The caption of an editor (a spin edit, a drop-down list or an edit) is the
// control just before it in its row. Every caption on the panel is kept as
// wide as the widest of them, so that with the groups' equal margins every
// editor starts at the same place; captions given a new text line up again.
class TAlignedPanel : public QWidget {
  Q_OBJECT
 public:
  explicit TAlignedPanel(QWidget* parent = nullptr);

 protected:
  bool event(QEvent* event) override;

 private:
  void AlignEditors();
};
