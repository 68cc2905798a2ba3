#include "HistoryRow.h"

#include <framework/Text.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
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

// Put together by hand: a refill that makes every row works out the time of
// every snapshot, and a formatted print costs more than the conversion to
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

// Set apart from unset, which glibc takes for the system's zone, while an
// empty TZ means Greenwich.
std::string LocalZone() {
  const char* zone = std::getenv("TZ");
  return zone == nullptr ? std::string() : std::string("=") + zone;
}

HistoryRow::HistoryRow(size_t number, int32_t seconds, const std::string& zone, const QString& action)
    : QTreeWidgetItem(kType), Number(number), Seconds(seconds), Zone(zone), Action(action) {
  setText(0, QString::number(Number));
  setText(1, framework::ToQt(std::string(HistoryTime(Seconds).View())));
  setText(2, Action);
  Known = true;
}

bool HistoryRow::Shows(size_t number, int32_t seconds, const std::string& zone, const QString& action) const {
  return Known && Number == number && Seconds == seconds && Zone == zone && Action == action;
}

void HistoryRow::setData(int column, int role, const QVariant& value) {
  Known = false;
  QTreeWidgetItem::setData(column, role, value);
}
