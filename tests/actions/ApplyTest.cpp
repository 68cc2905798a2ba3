// Apply and Reset through the top bar, and Cancel in the first box of every
// action that asks before it acts.
#include "ActionsTesting.h"

#include <framework/Text.h>

#include <QComboBox>

#include <ostream>
#include <regex>

namespace {

namespace fs = std::filesystem;
using velmora::test::ActionsTest;
using velmora::test::Describe;
using velmora::test::FolderContent;
using velmora::test::RegistrySettings;
using velmora::test::TypeOver;

// Each change of the window's own cursor (Qt may announce one twice), with
// what the Apply had done by then: the snapshots listed and whether the
// registry held the new setting.
class CursorWatch : public QObject {
 public:
  // One recorded change: the window's cursor, the screen cursor, the number of history events, and
  // whether the registry already held the new 8.3-name setting.
  struct Change {
    TCursor Own;
    TCursor Screen;
    size_t Snapshots;
    bool Written;
  };

  // The filter is installed on the window, so its events pass through eventFilter below before the
  // window handles them.
  explicit CursorWatch(TMainWindowForm* window) : Window(window) { window->installEventFilter(this); }
  std::vector<Change> Changes;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Only the window's own cursor changes are recorded; returning false lets every event through
    // unchanged.
    if (watched != Window || event->type() != QEvent::CursorChange) return false;
    const TCursor own = framework::ControlCursor(Window);
    // A change is recorded only when it differs from the last one, so a doubled announcement of
    // the same cursor counts once.
    if (Changes.empty() || Changes.back().Own != own)
      Changes.push_back({own, Screen->Cursor(), Window->HistoryEvents.size(),
                         RegistrySettings().NtfsDisable8dot3NameCreation == 1});
    return false;
  }

 private:
  TMainWindowForm* Window;
};

// One action to cancel: the test name, the object name of its button for Find, and the UI keys of
// the text and caption its first box must show.
struct CancelCase {
  const char* Name;
  const char* Button;
  UiKey Text;
  UiKey Caption;
};

// Lets gtest print a case by its name alone.
void PrintTo(const CancelCase& c, std::ostream* out) { *out << c.Name; }

class FirstBoxCancel : public ActionsTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(FirstBoxCancel, ChangesNothing) {
  const CancelCase& c = GetParam();
  ApplyThroughWindow();  // a history row to restore or delete
  // A pending change on a settings page, used to check that Cancel keeps it in the window.
  ShowPageOf(Window->NonCashCheckBox);
  Click(Window->NonCashCheckBox);
  const bool pending = Window->NonCashCheckBox->isChecked();
  // Node 8 shows the history page; selecting row 0 enables the restore button the Restore case
  // clicks.
  ClickNode(8);
  ClickHistoryRow(0);
  ASSERT_TRUE(Window->restoreSpeedButton->isEnabled());

  // The registry, history folder and rows are taken before the click to compare with afterwards.
  const std::string registry = Describe(RegistrySettings());
  const auto history = FolderContent(HistoryHost());
  const auto rows = HistoryRows();
  // Only one answer is queued; the size check below shows that no second box followed the Cancel.
  Answers = {IDCANCEL};
  QTest::mouseClick(Find(c.Button), Qt::LeftButton);

  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Text, Text(c.Text));
  EXPECT_EQ(Boxes[0].Caption, Text(c.Caption));
  EXPECT_EQ(Boxes[0].Type, static_cast<UINT>(MB_ICONQUESTION | MB_OKCANCEL));
  EXPECT_EQ(Boxes[0].Owner, framework::HandleOf(Window));
  EXPECT_EQ(Describe(RegistrySettings()), registry);
  EXPECT_EQ(FolderContent(HistoryHost()), history);
  EXPECT_EQ(HistoryRows(), rows);
  EXPECT_EQ(Window->NonCashCheckBox->isChecked(), pending);  // the pending choice stays in the window
}

INSTANTIATE_TEST_SUITE_P(
    Actions, FirstBoxCancel,
    ::testing::Values(
        CancelCase{"Apply", "SpeedButton1", UiKey::DAgreeSpeedButton1Str, UiKey::NAgreeSpeedButton1Str},
        CancelCase{"Reset", "CancelSpeedButton", UiKey::DAgreeCancelSpeedButtonStr, UiKey::NAgreeCancelSpeedButtonStr},
        CancelCase{"Restore", "restoreSpeedButton", UiKey::DAgreeRestoreStr, UiKey::NAgreeRestoreStr},
        CancelCase{"DeleteAll", "DelSpeedButton", UiKey::DAgreeClearHistoryStr, UiKey::NAgreeClearHistoryStr}),
    [](const ::testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.Name); });

TEST_F(ActionsTest, ApplyWritesTheControlsUnderTheHourglassRereadsThemAndListsTheSnapshot) {
  const OPTIMIZATION_DATA before = RegistrySettings();
  ShowPageOf(Window->NonCashCheckBox);
  Click(Window->NonCashCheckBox);
  // NonWriteDriveCheckBox is off, and DisablePagingExecutive is written after KernelResident, so
  // this change does not survive the write and re-read checked below.
  Click(Window->KerrnelResidentCheckBox);  // shares its value with NonWriteDriveCheckBox, which is off
  ShowPageOf(Window->EUnitSizeCheckBox);
  Click(Window->EUnitSizeCheckBox);
  // MTU becomes 1400 in the expected registry below.
  TypeOver(Window->VUnitSizeCSpinEdit, "1400");
  ShowPageOf(Window->SynchronizationTimeCheckBox);
  Click(Window->SynchronizationTimeCheckBox);
  // 3 hours is stored as 3 * 3600 = 10800 seconds.
  TypeOver(Window->SynchronizationTimeCSpinEdit, "3");

  // The re-read refills the cluster-size list, inside the Apply.
  std::vector<TCursor> ownDuringReread, ownAtBoxes;
  // The refill of the cluster-size list changes the combo's index, so each entry here is the
  // cursor during the re-read; the check that the list is not empty shows the re-read took place.
  QObject::connect(Window->ContigFileAllocSizeComboBox, &QComboBox::currentIndexChanged, Window,
                   [&] { ownDuringReread.push_back(framework::ControlCursor(Window)); });
  CursorWatch watch(Window);
  // This hook takes the place of queued answers: OK to the first box and No to any later one. The
  // cursor is recorded at each box, and both must be the default, so the boxes are shown outside
  // the hourglass.
  framework::SetMessageBoxHook([&](const framework::MessageBoxCall& call) {
    Boxes.push_back(call);
    ownAtBoxes.push_back(framework::ControlCursor(Window));
    return Boxes.size() == 1 ? IDOK : IDNO;
  });
  QTest::mouseClick(Window->SpeedButton1, Qt::LeftButton);

  ASSERT_EQ(Boxes.size(), 2u);
  EXPECT_EQ(Boxes[0].Text, Text(UiKey::DAgreeSpeedButton1Str));
  EXPECT_EQ(Boxes[0].Caption, Text(UiKey::NAgreeSpeedButton1Str));
  EXPECT_EQ(Boxes[0].Type, static_cast<UINT>(MB_ICONQUESTION | MB_OKCANCEL));
  EXPECT_EQ(Boxes[1].Text, Text(UiKey::DDoneSpeedButton1Str));
  EXPECT_EQ(Boxes[1].Caption, Text(UiKey::NDoneSpeedButton1Str));
  EXPECT_EQ(Boxes[1].Type, static_cast<UINT>(MB_ICONINFORMATION | MB_YESNO));
  for (const auto& box : Boxes) EXPECT_EQ(box.Owner, framework::HandleOf(Window));
  // The hourglass goes up before the snapshot and the writes and comes
  // down after them and the re-read; the screen cursor stays as it was.
  ASSERT_EQ(watch.Changes.size(), 2u);
  EXPECT_EQ(watch.Changes[0].Own, crHourGlass);
  // No snapshot and no write yet when the hourglass goes up, so it comes before both.
  EXPECT_EQ(watch.Changes[0].Snapshots, 0u);
  EXPECT_FALSE(watch.Changes[0].Written);
  EXPECT_EQ(watch.Changes[1].Own, crDefault);
  EXPECT_EQ(watch.Changes[1].Snapshots, 1u);
  EXPECT_TRUE(watch.Changes[1].Written);
  for (const auto& change : watch.Changes) EXPECT_EQ(change.Screen, crDefault);
  ASSERT_FALSE(ownDuringReread.empty());
  for (TCursor cursor : ownDuringReread) EXPECT_EQ(cursor, crHourGlass);
  EXPECT_EQ(ownAtBoxes, (std::vector<TCursor>{crDefault, crDefault}));
  EXPECT_EQ(framework::ControlCursor(Window), crDefault);

  // The expected registry is the old one plus the four edits made above.
  OPTIMIZATION_DATA expected = before;
  expected.NtfsDisable8dot3NameCreation = 1;
  expected.MTU = 1400;
  expected.SpecialPollInterval = 3 * 3600;
  expected.MenuShowDelay = 1;  // a delay not set shows as 1 and is stored so
  EXPECT_EQ(Describe(RegistrySettings()), Describe(expected));
  // The controls show the registry read again: DisablePagingExecutive is
  // written after KernelResident, so the kernel box is off again.
  EXPECT_TRUE(Window->NonCashCheckBox->isChecked());
  EXPECT_FALSE(Window->KerrnelResidentCheckBox->isChecked());
  EXPECT_EQ(Window->VUnitSizeCSpinEdit->Value(), 1400);
  EXPECT_EQ(Window->SynchronizationTimeCSpinEdit->Value(), 3);

  const std::vector<std::string> rows = HistoryRows();
  ASSERT_EQ(rows.size(), 1u);
  // The pattern is "1|", a time hh:mm:ss, six spaces, a date of one- or two-digit day with a
  // four-digit year, then any action text.
  EXPECT_TRUE(std::regex_match(rows[0], std::regex("1\\|\\d\\d:\\d\\d:\\d\\d      \\d{1,2}\\.\\d\\d\\.\\d{4}\\|.*")))
      << rows[0];
  // The action is the text after the last separator.
  EXPECT_EQ(rows[0].substr(rows[0].rfind('|') + 1), Text(UiKey::TypeAction1Str));
  ASSERT_EQ(Window->HistoryEvents.size(), 1u);
  EXPECT_EQ(Window->HistoryEvents[0].Kind, HISTORY_KIND_OPTIMIZATION);
  // The snapshot holds the settings from before Apply.
  EXPECT_EQ(Describe(Window->HistoryEvents[0]), Describe(before));  // the state it replaced
  EXPECT_TRUE(Window->DelSpeedButton->isEnabled());
  EXPECT_FALSE(fs::exists(Machine.Machine / "restarts.log"));  // No leaves Windows running
}

// Both boxes appear, the second as a plain information box. The pending check comes off as the
// controls are refilled from the unchanged registry, and no history row or file appears.
TEST_F(ActionsTest, ResetWithOkShowsTheRegistryAgainAndWritesNothing) {
  const std::string registry = Describe(RegistrySettings());
  const auto history = FolderContent(HistoryHost());
  ShowPageOf(Window->NonCashCheckBox);
  Click(Window->NonCashCheckBox);
  ASSERT_TRUE(Window->NonCashCheckBox->isChecked());

  QTest::mouseClick(Window->CancelSpeedButton, Qt::LeftButton);

  ASSERT_EQ(Boxes.size(), 2u);
  EXPECT_EQ(Boxes[0].Text, Text(UiKey::DAgreeCancelSpeedButtonStr));
  EXPECT_EQ(Boxes[0].Caption, Text(UiKey::NAgreeCancelSpeedButtonStr));
  EXPECT_EQ(Boxes[0].Type, static_cast<UINT>(MB_ICONQUESTION | MB_OKCANCEL));
  EXPECT_EQ(Boxes[1].Text, Text(UiKey::DDoneCancelSpeedButtonStr));
  EXPECT_EQ(Boxes[1].Caption, Text(UiKey::NDoneCancelSpeedButtonStr));
  EXPECT_EQ(Boxes[1].Type, static_cast<UINT>(MB_ICONINFORMATION));
  for (const auto& box : Boxes) EXPECT_EQ(box.Owner, framework::HandleOf(Window));
  EXPECT_FALSE(Window->NonCashCheckBox->isChecked());
  EXPECT_EQ(Describe(RegistrySettings()), registry);
  EXPECT_EQ(FolderContent(HistoryHost()), history);
  EXPECT_TRUE(HistoryRows().empty());
}

}  // namespace
