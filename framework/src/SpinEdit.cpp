#include <framework/SpinEdit.h>

#include <framework/Text.h>

#include <QFocusEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>

#include <algorithm>
#include <charconv>
#include <climits>
#include <optional>

namespace {

// An optional sign and decimal digits only, within the range of int.
std::optional<int> ParseInteger(const std::string& text) {
  const char* first = text.data();
  const char* last = first + text.size();
  const char* digits = first != last && (*first == '+' || *first == '-') ? first + 1 : first;
  if (digits == last || !std::all_of(digits, last, [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  int value = 0;
  if (std::from_chars(*first == '+' ? digits : first, last, value).ec != std::errc()) return std::nullopt;
  return value;
}

// Into MinValue..MaxValue, unless the two are equal: then there is no range.
int Clamped(int value, int min, int max) {
  return min == max ? value : std::clamp(value, std::min(min, max), std::max(min, max));
}

}  // namespace

TCSpinEdit::TCSpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
  connect(lineEdit(), &QLineEdit::textChanged, this, &TCSpinEdit::Change);
  SetText("0");
}

int TCSpinEdit::Value() {
  if (const std::optional<int> value = ParseInteger(Text())) return *value;
  SetText(std::to_string(Min));
  return Min;
}

void TCSpinEdit::SetValue(int value) { SetText(std::to_string(Clamped(value, Min, Max))); }

std::string TCSpinEdit::Text() const { return framework::FromQt(lineEdit()->text()); }

void TCSpinEdit::SetText(const std::string& text) { lineEdit()->setText(framework::ToQt(text)); }

void TCSpinEdit::stepBy(int steps) {
  const long long stepped = static_cast<long long>(Value()) + steps;
  SetValue(static_cast<int>(std::clamp<long long>(stepped, INT_MIN, INT_MAX)));
}

QValidator::State TCSpinEdit::validate(QString&, int&) const { return QValidator::Acceptable; }

QAbstractSpinBox::StepEnabled TCSpinEdit::stepEnabled() const {
  if (isReadOnly()) return StepNone;
  // A text that is no number yet steps from the minimum.
  const int value = ParseInteger(Text()).value_or(Min);
  StepEnabled enabled = StepNone;
  if (value < INT_MAX && (Min == Max || value < std::max(Min, Max))) enabled |= StepUpEnabled;
  if (value > INT_MIN && (Min == Max || value > std::min(Min, Max))) enabled |= StepDownEnabled;
  return enabled;
}

QSize TCSpinEdit::sizeHint() const { return SizeFor(lineEdit()->sizeHint().height()); }

QSize TCSpinEdit::minimumSizeHint() const { return SizeFor(lineEdit()->minimumSizeHint().height()); }

QSize TCSpinEdit::SizeFor(int height) const {
  ensurePolished();
  const QFontMetrics metrics(fontMetrics());
  int width = 0;
  for (const int limit : {Min, Max}) width = std::max(width, metrics.horizontalAdvance(QString::number(limit) + u' '));
  // Room for the blinking text cursor, as Qt's own spin boxes leave it.
  width += 2;
  QStyleOptionSpinBox option;
  initStyleOption(&option);
  return style()->sizeFromContents(QStyle::CT_SpinBox, &option, QSize(width, height), this);
}

void TCSpinEdit::focusOutEvent(QFocusEvent* event) {
  // A value in range keeps the text as typed.
  const int value = Value();
  if (Clamped(value, Min, Max) != value) SetValue(value);
  QAbstractSpinBox::focusOutEvent(event);
}
