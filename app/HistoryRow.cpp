#include "HistoryRow.h"

#include <framework/Text.h>

#include <algorithm>
#include <charconv>
#include <ctime>
#include <string>

namespace {

// value in decimal, with leading zeros to at least width digits.
char* PutNumber(char* out, int value, std::ptrdiff_t width) {
  if (value >= 0 && value < 100 && width <= 2) {
    if (value >= 10 || width == 2) *out++ = static_cast<char>('0' + value / 10);
    *out++ = static_cast<char>('0' + value % 10);
    return out;
  }
  char digits[12];
  char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  for (std::ptrdiff_t n = end - digits; n < width; ++n) *out++ = '0';
  return std::copy(digits, end, out);
}

}  // namespace

// Put together by hand: the list works out the time of every snapshot at
// each refill, and a formatted print costs more than the conversion to
// local time.
HistoryTimeText HistoryTime(int32_t seconds) {
  const time_t at = seconds;
  std::tm local{};
  localtime_r(&at, &local);
  HistoryTimeText time;
  char* out = PutNumber(time.Text, local.tm_hour, 2);
  *out++ = ':';
  out = PutNumber(out, local.tm_min, 2);
  *out++ = ':';
  out = PutNumber(out, local.tm_sec, 2);
  out = std::fill_n(out, 6, ' ');
  out = PutNumber(out, local.tm_mday, 1);
  *out++ = '.';
  out = PutNumber(out, local.tm_mon + 1, 2);
  *out++ = '.';
  out = PutNumber(out, local.tm_year + 1900, 4);
  time.Length = static_cast<size_t>(out - time.Text);
  return time;
}

HistoryRow::HistoryRow(size_t number, const HistoryTimeText& time, const QString& action)
    : Number(number), Time(time), Action(action) {
  setText(0, QString::number(Number));
  setText(1, framework::ToQt(std::string(Time.View())));
  setText(2, Action);
  Known = true;
}

bool HistoryRow::Shows(size_t number, const HistoryTimeText& time, const QString& action) const {
  return Known && Number == number && Time.View() == time.View() && Action == action;
}

void HistoryRow::setData(int column, int role, const QVariant& value) {
  Known = false;
  QTreeWidgetItem::setData(column, role, value);
}
