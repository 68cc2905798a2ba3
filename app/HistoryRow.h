// A row of the main window's history list: the snapshot's number, its local
// time and the action that caused it.
#pragma once

#include <QString>
#include <QTreeWidgetItem>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// hh:mm:ss, six blanks, d.mm.yyyy in local time.
struct HistoryTimeText {
  char Text[32];  // the longest is 24 bytes
  size_t Length;
  std::string_view View() const { return {Text, Length}; }
};

HistoryTimeText HistoryTime(int32_t seconds);

// The time zone that local times are worked out in, as the TZ variable names
// it: empty while it is unset, which is the system's zone.
std::string LocalZone();

// Keeps what it was made from, so that a refill tells at little cost that it
// would make the same row again: the same number, the same time in the same
// zone and the same action text. Any later change of the row's data makes it
// a row to be made anew.
class HistoryRow : public QTreeWidgetItem {
 public:
  // Its item type, told apart from other items without a dynamic cast.
  static const int kType = QTreeWidgetItem::UserType + 1;

  HistoryRow(size_t number, int32_t seconds, const std::string& zone, const QString& action);

  bool Shows(size_t number, int32_t seconds, const std::string& zone, const QString& action) const;

  void setData(int column, int role, const QVariant& value) override;

 private:
  bool Known = false;
  size_t Number;
  int32_t Seconds;
  std::string Zone;
  QString Action;
};
