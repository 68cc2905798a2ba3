// The spin edit: an edit with up and down arrows whose text is free and whose
// value follows fixed rules.
#pragma once

#include <QAbstractSpinBox>

#include <string>

class TCSpinEdit : public QAbstractSpinBox {
  Q_OBJECT
  Q_PROPERTY(int MinValue READ MinValue WRITE SetMinValue)
  Q_PROPERTY(int MaxValue READ MaxValue WRITE SetMaxValue)
  Q_PROPERTY(int Value READ Value WRITE SetValue)

 public:
  explicit TCSpinEdit(QWidget* parent = nullptr);

  int MinValue() const { return Min; }
  void SetMinValue(int value) {
    Min = value;
    updateGeometry();
  }
  int MaxValue() const { return Max; }
  void SetMaxValue(int value) {
    Max = value;
    updateGeometry();
  }

  // The text as an integer, as typed (not clamped); a text that is not an
  // integer reads as MinValue and is replaced by its text.
  int Value();
  // Clamps into MinValue..MaxValue when the two differ and shows the decimal
  // text.
  void SetValue(int value);

  std::string Text() const;
  void SetText(const std::string& text);

  // The arrows step the value by 1.
  void stepBy(int steps) override;

  // Wide enough for the limits' texts, as a spin box is.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  // Every change of the text, the program's own included.
  void Change();

 protected:
  QValidator::State validate(QString& input, int& pos) const override;
  StepEnabled stepEnabled() const override;
  // Losing the focus clamps the value into range.
  void focusOutEvent(QFocusEvent* event) override;

 private:
  QSize SizeFor(int height) const;
  int Min = 0;
  int Max = 100;
};
