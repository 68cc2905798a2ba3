// The history list: one row per event, numbered from 1, with its local time
// and the action text of its kind; Delete-all is enabled exactly when there
// are rows.
#include "UiTexts.h"
#include "support/qt/MainWindowTesting.h"
#include "support/window/WindowDriving.h"

#include <framework/Text.h>

#include <ctime>

namespace velmora::test {
namespace {

using HistoryListTest = MainWindowTest;

// Seconds since 1970 of a local time, whatever the time zone.
int32_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return static_cast<int32_t>(std::mktime(&tm));
}

struct Row {
  int32_t Time;
  uint8_t Kind;
  std::string Date;
};

TEST_F(HistoryListTest, RowsShowNumberDateAndAction) {
  const std::vector<Row> rows = {
      {LocalTime(2005, 4, 3, 9, 5, 7), 1, "09:05:07      3.04.2005"},
      {LocalTime(2005, 12, 31, 21, 30, 0), 0, "21:30:00      31.12.2005"},
      {LocalTime(2006, 1, 1, 0, 0, 9), 1, "00:00:09      1.01.2006"},
  };
  Window->HistoryEvents.clear();
  for (size_t i = 0; i < rows.size(); ++i) {
    HISTORY_EVENT event;
    event.RecordID = static_cast<int32_t>(i + 1);
    event.Time = rows[i].Time;
    event.Kind = rows[i].Kind;
    Window->HistoryEvents.push_back(event);
  }
  Window->FillHistoryList();

  QTreeWidget* list = Window->HistoryListView;
  ASSERT_EQ(list->topLevelItemCount(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    QTreeWidgetItem* item = list->topLevelItem(i);
    const Row& row = rows[static_cast<size_t>(i)];
    EXPECT_EQ(item->text(0), QString::number(i + 1));
    EXPECT_EQ(item->text(1), framework::ToQt(row.Date));
    EXPECT_EQ(item->text(2), framework::ToQt(UiText(row.Kind != 0 ? UiKey::TypeAction1Str : UiKey::TypeAction2Str)));
  }
  EXPECT_NE(UiText(UiKey::TypeAction1Str), UiText(UiKey::TypeAction2Str));
  EXPECT_TRUE(Window->DelSpeedButton->isEnabled());
}

TEST_F(HistoryListTest, ColumnsHaveTheirHeadsAndWidths) {
  QTreeWidget* list = Window->HistoryListView;
  ASSERT_EQ(list->columnCount(), 3);
  const UiKey heads[3] = {UiKey::NumberColumnStr, UiKey::DateColumnStr, UiKey::ActionColumnStr};
  const int widths[3] = {45, 250, 200};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list->headerItem()->text(i), framework::ToQt(UiText(heads[i]))) << i;
    EXPECT_EQ(list->columnWidth(i), widths[i]) << i;
  }
}

TEST_F(HistoryListTest, DeleteAllIsEnabledExactlyWhenThereAreRows) {
  EXPECT_EQ(Window->HistoryListView->topLevelItemCount(), 0);
  EXPECT_FALSE(Window->DelSpeedButton->isEnabled());
  EXPECT_FALSE(Window->restoreSpeedButton->isEnabled());

  Window->HistoryEvents.resize(2);
  Window->FillHistoryList();
  EXPECT_EQ(Window->HistoryListView->topLevelItemCount(), 2);
  EXPECT_TRUE(Window->DelSpeedButton->isEnabled());
  EXPECT_FALSE(Window->restoreSpeedButton->isEnabled());

  Window->HistoryEvents.clear();
  Window->FillHistoryList();
  EXPECT_EQ(Window->HistoryListView->topLevelItemCount(), 0);
  EXPECT_FALSE(Window->DelSpeedButton->isEnabled());
}

// Refilling leaves the Restore button as the row click left it.
TEST_F(HistoryListTest, RefillingLeavesRestoreAlone) {
  Window->HistoryEvents.resize(1);
  Window->FillHistoryList();
  QTreeWidget* list = Window->HistoryListView;
  ClickNode(Window, 8);
  ASSERT_TRUE(list->isVisible());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
  ASSERT_TRUE(Window->restoreSpeedButton->isEnabled());
  Window->FillHistoryList();
  EXPECT_TRUE(Window->restoreSpeedButton->isEnabled());
}

}  // namespace
}  // namespace velmora::test
