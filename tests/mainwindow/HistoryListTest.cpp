// The history list: one row per event, numbered from 1, with its local time
// and the action text of its kind; Delete-all is enabled exactly when there
// are rows. A refill after any change shows the rows as they are now, none
// selected.
#include "UiTexts.h"
#include "support/TimeZone.h"
#include "support/qt/MainWindowTesting.h"
#include "support/window/WindowDriving.h"

#include <framework/Text.h>

#include <QSignalSpy>

#include <cstdio>
#include <ctime>
#include <optional>
#include <ostream>

namespace velmora::test {
namespace {

using HistoryListTest = MainWindowTest;

// Seconds since 1970 of a local time, whatever the time zone.
int32_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  // mktime reads tm as local time, so the same wall-clock time gives the right seconds for
  // whatever zone is in force.
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // -1 lets mktime decide for itself whether daylight saving applies.
  tm.tm_isdst = -1;
  return static_cast<int32_t>(std::mktime(&tm));
}

struct Row {
  int32_t Time;
  uint8_t Kind;
  // The exact text the date column must show for Time.
  std::string Date;
};

TEST_F(HistoryListTest, RowsShowNumberDateAndAction) {
  // Days have no leading zero and months have one, as in 3.04.2005. Kinds 1 and 0 select the two
  // different action texts.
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
  // The two action texts must differ, or the Kind check above could not tell them apart.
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
  // A new window has no rows, so both buttons start disabled. Restore stays disabled even with
  // rows, since no row is selected.
  EXPECT_EQ(Window->HistoryListView->topLevelItemCount(), 0);
  EXPECT_FALSE(Window->DelSpeedButton->isEnabled());
  EXPECT_FALSE(Window->restoreSpeedButton->isEnabled());

  // resize adds default-constructed events; only how many there are matters here.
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
  // The list must be on screen for the mouse click to reach a row, and the ASSERT below checks
  // that.
  ClickNode(Window, 8);
  ASSERT_TRUE(list->isVisible());
  // A real click on the middle of row 0 selects it, which must enable Restore.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
  ASSERT_TRUE(Window->restoreSpeedButton->isEnabled());
  Window->FillHistoryList();
  EXPECT_TRUE(Window->restoreSpeedButton->isEnabled());
}

// hh:mm:ss, six blanks, d.mm.yyyy in the local time now in force.
std::string DateText(int32_t seconds) {
  const time_t at = seconds;
  std::tm local{};
  // localtime_r uses the zone in force at the time of the call, so after OtherTimeZone it gives
  // the shifted times the refilled list must show.
  localtime_r(&at, &local);
  char text[64];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d      %d.%02d.%04d", local.tm_hour, local.tm_min, local.tm_sec,
                local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
  return text;
}

// What changes between two fills of the list: the window's events, its rows,
// the texts or the time zone in force.
struct Refill {
  const char* Name;
  // The zone is the fixture's optional, so a TimeZone placed there lives until the test ends.
  void (*Change)(TMainWindowForm* window, std::optional<TimeZone>& zone);
};

// Lets GoogleTest print a parameter as its Name instead of as raw bytes.
void PrintTo(const Refill& refill, std::ostream* out) { *out << refill.Name; }

const Refill kRefills[] = {
    {"NothingChanged", [](TMainWindowForm*, std::optional<TimeZone>&) {}},
    {"OneMoreEvent",
     [](TMainWindowForm* window, std::optional<TimeZone>&) {
       HISTORY_EVENT event;
       event.Time = 1200000000;
       window->HistoryEvents.push_back(event);
     }},
    {"FewerEvents", [](TMainWindowForm* window, std::optional<TimeZone>&) { window->HistoryEvents.pop_back(); }},
    {"EarlierEventAtAnotherTime",
     [](TMainWindowForm* window, std::optional<TimeZone>&) { window->HistoryEvents[1].Time += 61; }},
    {"EarlierEventOfTheOtherKind",
     [](TMainWindowForm* window, std::optional<TimeZone>&) { window->HistoryEvents[0].Kind = 0; }},
    {"OtherActionTexts",
     [](TMainWindowForm*, std::optional<TimeZone>&) {
       // Rewrites TypeAction1Str in the shared text table. TearDown puts the saved table back
       // before later tests run.
       for (UiTextEntry& entry : UiTexts)
         if (std::u16string_view(entry.Key) == u"TypeAction1Str") entry.Text = "Applied";
     }},
    {"OtherTimeZone", [](TMainWindowForm*, std::optional<TimeZone>& zone) { zone.emplace("XST-5:30"); }},
    {"RowTextChangedElsewhere",
     [](TMainWindowForm* window, std::optional<TimeZone>&) {
       // This and the next change touch only the widget, not HistoryEvents, so the refill must
       // rebuild the rows from the events.
       window->HistoryListView->topLevelItem(0)->setText(1, QStringLiteral("changed"));
     }},
    {"RowTakenOutElsewhere",
     [](TMainWindowForm* window, std::optional<TimeZone>&) { delete window->HistoryListView->takeTopLevelItem(0); }},
};

class HistoryRefillTest : public MainWindowTest, public ::testing::WithParamInterface<Refill> {
 protected:
  void TearDown() override {
    // The texts are restored before the base TearDown runs, so no later test sees a rewritten
    // text.
    UiTexts = SavedTexts;
    MainWindowTest::TearDown();
  }

  std::optional<TimeZone> Zone;
  // Copied when the fixture is constructed, before any Change runs.
  const std::array<UiTextEntry, 115> SavedTexts = UiTexts;
};

TEST_P(HistoryRefillTest, ShowsTheEventsAsTheyAreNowWithNoRowSelected) {
  Window->HistoryEvents.clear();
  // Rows that differ only in their numbers.
  for (int32_t i = 0; i < 3; ++i) {
    HISTORY_EVENT event;
    event.RecordID = i + 1;
    event.Time = 1112519107;
    event.Kind = 1;
    Window->HistoryEvents.push_back(event);
  }
  Window->FillHistoryList();
  QTreeWidget* list = Window->HistoryListView;
  // Row 1 is made current and selected, so the refill has a selection to clear.
  list->setCurrentItem(list->topLevelItem(1));
  ASSERT_EQ(list->selectedItems().size(), 1);

  GetParam().Change(Window, Zone);
  // The spy is made after Change so that it counts only signals from the refill, and exactly one
  // selection change must come from it.
  const QSignalSpy selectionChanges(list, &QTreeWidget::itemSelectionChanged);
  Window->FillHistoryList();

  const std::vector<HISTORY_EVENT>& events = Window->HistoryEvents;
  ASSERT_EQ(list->topLevelItemCount(), static_cast<int>(events.size()));
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    SCOPED_TRACE(i);
    const HISTORY_EVENT& event = events[static_cast<size_t>(i)];
    QTreeWidgetItem* item = list->topLevelItem(i);
    EXPECT_EQ(item->text(0), QString::number(i + 1));
    EXPECT_EQ(item->text(1), framework::ToQt(DateText(event.Time)));
    EXPECT_EQ(item->text(2), framework::ToQt(UiText(event.Kind != 0 ? UiKey::TypeAction1Str : UiKey::TypeAction2Str)));
  }
  EXPECT_TRUE(list->selectedItems().isEmpty());
  EXPECT_EQ(selectionChanges.count(), 1);
  EXPECT_EQ(list->currentItem(), nullptr);
}

// Each Name becomes part of a test name, so it must be a valid GoogleTest name made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Changes, HistoryRefillTest, ::testing::ValuesIn(kRefills),
                         [](const ::testing::TestParamInfo<Refill>& info) { return info.param.Name; });

}  // namespace
}  // namespace velmora::test
