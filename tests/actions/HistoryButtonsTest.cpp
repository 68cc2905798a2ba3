// Restore and Delete-all on the history page, the state of its buttons, and
// Apply and Restore after another program's Delete-all.
#include "ActionsTesting.h"

#include "GOptimizations.h"

#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using velmora::test::ActionsTest;
using velmora::test::Describe;
using velmora::test::FolderContent;
using velmora::test::RegistrySettings;

// Returns the text after the last '|' of a row from HistoryRows, the action column. For a row
// "2|x|Apply" it gives "Apply". With no '|' in the row, rfind gives npos, npos + 1 wraps to 0, and
// the whole row comes back.
std::string Action(const std::string& row) { return row.substr(row.rfind('|') + 1); }
// Returns the text before the first '|', the row's number. For "2|x|Apply" it gives "2". With no
// '|' in the row, find gives npos and substr returns the whole row.
std::string Number(const std::string& row) { return row.substr(0, row.find('|')); }

// Two Applies store the registry before each of them as rows 1 and 2. Restoring the list's first
// row must bring back the registry from before the first Apply, uncheck both boxes and add a third
// row.
TEST_F(ActionsTest, RestoreOfRowOneReappliesTheOldestEntryAndListsARestoreRow) {
  const OPTIMIZATION_DATA oldest = RegistrySettings();
  ShowPageOf(Window->NonCashCheckBox);
  Click(Window->NonCashCheckBox);
  ApplyThroughWindow();
  Click(Window->NonUpdateDataCheckBox);
  ApplyThroughWindow();
  const OPTIMIZATION_DATA changed = RegistrySettings();
  ASSERT_EQ(changed.NtfsDisable8dot3NameCreation, 1);
  ASSERT_EQ(changed.NtfsDisableLastAccessUpdate, 1);

  // Node 8 is the page holding the history list and the Restore and Delete-all buttons, which
  // every history test opens before clicking a row.
  ClickNode(8);
  ClickHistoryRow(0);
  ASSERT_TRUE(Window->restoreSpeedButton->isEnabled());
  QTest::mouseClick(Window->restoreSpeedButton, Qt::LeftButton);

  ASSERT_EQ(Boxes.size(), 2u);
  EXPECT_EQ(Boxes[0].Text, Text(UiKey::DAgreeRestoreStr));
  EXPECT_EQ(Boxes[0].Caption, Text(UiKey::NAgreeRestoreStr));
  EXPECT_EQ(Boxes[0].Type, static_cast<UINT>(MB_ICONQUESTION | MB_OKCANCEL));
  EXPECT_EQ(Boxes[1].Text, Text(UiKey::DRestoreStr));
  EXPECT_EQ(Boxes[1].Caption, Text(UiKey::NRestoreStr));
  EXPECT_EQ(Boxes[1].Type, static_cast<UINT>(MB_ICONINFORMATION));  // no restart is offered
  // Both the confirmation and the result box must be owned by the main window.
  for (const auto& box : Boxes) EXPECT_EQ(box.Owner, framework::HandleOf(Window));

  // Row 1 holds the registry before the first Apply, whose menu delay was
  // not set: restoring that writes the delay's default text.
  OPTIMIZATION_DATA restored = oldest;
  restored.MenuShowDelay = 400;
  EXPECT_EQ(Describe(RegistrySettings()), Describe(restored));
  EXPECT_FALSE(Window->NonCashCheckBox->isChecked());
  EXPECT_FALSE(Window->NonUpdateDataCheckBox->isChecked());
  // The Restore appends a row numbered 3 of the restore kind, while rows 1 and 2 keep the Apply
  // text.
  const std::vector<std::string> rows = HistoryRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(Number(rows[2]), "3");
  EXPECT_EQ(Action(rows[0]), Text(UiKey::TypeAction1Str));
  EXPECT_EQ(Action(rows[1]), Text(UiKey::TypeAction1Str));
  EXPECT_EQ(Action(rows[2]), Text(UiKey::TypeAction2Str));
  ASSERT_EQ(Window->HistoryEvents.size(), 3u);
  EXPECT_EQ(Window->HistoryEvents[2].Kind, HISTORY_KIND_RESTORE);
  EXPECT_EQ(Describe(Window->HistoryEvents[2]), Describe(changed));  // the state the restore replaced
}

TEST_F(ActionsTest, RestoreWithNoRowSelectedDoesNothing) {
  ApplyThroughWindow();
  ClickNode(8);
  ClickHistoryRow(0);
  ASSERT_TRUE(Window->restoreSpeedButton->isEnabled());
  // Reset refills the list, which leaves no row selected and the button on.
  QTest::mouseClick(Window->CancelSpeedButton, Qt::LeftButton);
  // Boxes from the earlier Apply are dropped here, so the emptiness check below counts only what
  // the Restore click shows.
  Boxes.clear();
  ASSERT_TRUE(Window->HistoryListView->selectedItems().isEmpty());
  ASSERT_TRUE(Window->restoreSpeedButton->isEnabled());
  // The registry and the history folder are captured here, so the comparisons below prove the
  // click wrote nothing.
  const std::string registry = Describe(RegistrySettings());
  const auto history = FolderContent(HistoryHost());

  QTest::mouseClick(Window->restoreSpeedButton, Qt::LeftButton);

  EXPECT_TRUE(Boxes.empty());
  EXPECT_EQ(Describe(RegistrySettings()), registry);
  EXPECT_EQ(FolderContent(HistoryHost()), history);
  // The list still shows only the single Apply row.
  EXPECT_EQ(HistoryRows().size(), 1u);
}

// Restore is enabled only while a row is selected on the history page. Delete-all depends on
// whether the list has rows.
TEST_F(ActionsTest, ClicksInTheListSwitchRestoreAndAPageChangeDisablesIt) {
  ApplyThroughWindow();
  ApplyThroughWindow();
  ClickNode(8);
  EXPECT_FALSE(Window->restoreSpeedButton->isEnabled());
  ClickHistoryRow(1);
  EXPECT_TRUE(Window->restoreSpeedButton->isEnabled());
  // Below the last row nothing is selected.
  QTreeWidget* list = Window->HistoryListView;
  const QRect last = list->visualItemRect(list->topLevelItem(1));
  // The click lands 40 pixels below the last row's bottom edge inside the viewport, where there is
  // no item, so it clears the selection.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(last.center().x(), last.bottom() + 40));
  EXPECT_TRUE(list->selectedItems().isEmpty());
  EXPECT_FALSE(Window->restoreSpeedButton->isEnabled());

  ClickHistoryRow(0);
  ASSERT_TRUE(Window->restoreSpeedButton->isEnabled());
  // Leaving the page for node 7 and coming back leaves Restore off even though row 0 was selected
  // before. Delete-all stays on because the history still has rows.
  ClickNode(7);
  EXPECT_FALSE(Window->restoreSpeedButton->isEnabled());
  ClickNode(8);
  EXPECT_FALSE(Window->restoreSpeedButton->isEnabled());
  EXPECT_TRUE(Window->DelSpeedButton->isEnabled());
}

TEST_F(ActionsTest, DeleteAllEmptiesTheListAndTheNextApplyIsRowOne) {
  ApplyThroughWindow();
  ApplyThroughWindow();
  ClickNode(8);
  ClickHistoryRow(0);
  QTest::mouseClick(Window->DelSpeedButton, Qt::LeftButton);

  // Only the confirmation box appears.
  ASSERT_EQ(Boxes.size(), 1u);  // no box follows the clearing
  EXPECT_EQ(Boxes[0].Text, Text(UiKey::DAgreeClearHistoryStr));
  EXPECT_EQ(Boxes[0].Caption, Text(UiKey::NAgreeClearHistoryStr));
  EXPECT_EQ(Boxes[0].Type, static_cast<UINT>(MB_ICONQUESTION | MB_OKCANCEL));
  EXPECT_EQ(Boxes[0].Owner, framework::HandleOf(Window));
  EXPECT_EQ(Window->HistoryListView->topLevelItemCount(), 0);
  EXPECT_TRUE(Window->HistoryEvents.empty());
  EXPECT_FALSE(Window->restoreSpeedButton->isEnabled());
  EXPECT_FALSE(Window->DelSpeedButton->isEnabled());
  // The history host's "fs" entry must still exist after Delete-all, but with nothing in it.
  const auto files = FolderContent(HistoryHost());
  ASSERT_TRUE(files.count("fs"));
  EXPECT_TRUE(files.at("fs").empty());

  ApplyThroughWindow();
  const std::vector<std::string> rows = HistoryRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(Number(rows[0]), "1");
  EXPECT_EQ(Action(rows[0]), Text(UiKey::TypeAction1Str));
  // The record ids start over at 1 after Delete-all.
  EXPECT_EQ(Window->HistoryEvents[0].RecordID, 1);
  EXPECT_TRUE(Window->DelSpeedButton->isEnabled());
}

// Another program on the same program folder deletes the history, then, when
// given an MTU, applies the settings that the registry holds with that MTU,
// and ends; its exit status.
int DeleteAllInAnotherProgram(const velmora::test::TestMachine& machine, std::optional<DWORD> applyMtu = {}) {
  const std::string folder = machine.Machine.string(), program = machine.ProgramWinPath();
  // This string and the two above must stay alive until execv, because args keeps only their c_str
  // pointers.
  const std::string mtu = applyMtu ? std::to_string(*applyMtu) : "";
  // The helper's own path is passed as argv[0], then the machine folder and the program path, then
  // the mode.
  std::vector<const char*> args = {HISTORY_CLEAR_CHILD, folder.c_str(), program.c_str()};
  if (applyMtu) {
    args.push_back("apply");
    args.push_back(mtu.c_str());
  } else {
    args.push_back("end");
  }
  // execv needs the argument array to end with a null pointer.
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // The child's standard output goes to /dev/null so that the helper prints nothing into the
    // test output.
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    execv(HISTORY_CLEAR_CHILD, const_cast<char* const*>(args.data()));
    // execv returns only on failure. _exit then ends the child without running the forked copy of
    // the test's exit handlers.
    _exit(127);
  }
  int status = 0;
  // A failed fork, a failed wait, or a child killed by a signal all report -1. Otherwise the
  // child's exit code is returned.
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Returns once the clock reads a later second than time, so that a snapshot
// stored from now on is dated after it.
void WaitForTheClockToPass(int32_t time) {
  while (std::time(nullptr) <= time) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// Id, kind and time of each event, as the list shows them and as the next
// start of the program reads them from the program folder.
using Listed = std::vector<std::tuple<int, int, int32_t>>;
// Copies each event's id, kind and time in list order, so two listings compare equal only when
// these agree event by event.
Listed Listing(const std::vector<HISTORY_EVENT>& events) {
  Listed listed;
  for (const HISTORY_EVENT& e : events) listed.emplace_back(e.RecordID, e.Kind, e.Time);
  return listed;
}
Listed NextStartsListing(const velmora::test::TestMachine& machine) {
  // Opens the history under the program path as a fresh start would. It then walks GetFirstEvent
  // and GetNextEvent until Found is no longer 1.
  GOptimizations history(machine.ProgramWinPath() + "history");
  std::vector<HISTORY_EVENT> events;
  HISTORY_EVENT event;
  for (history.GetFirstEvent(event); event.Found == 1; history.GetNextEvent(event)) events.push_back(event);
  return Listing(events);
}

// After the other program empties the history, the window's next Apply must be numbered 1. Its
// list must also match what a new start reads from the folder.
TEST_F(ActionsTest, ApplyAfterAnotherProgramsDeleteAllListsTheSnapshotThatTheNextStartLists) {
  ApplyThroughWindow();
  ASSERT_EQ(DeleteAllInAnotherProgram(Machine), 0);
  ShowPageOf(Window->NonCashCheckBox);
  Click(Window->NonCashCheckBox);
  ApplyThroughWindow();

  const std::vector<std::string> rows = HistoryRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(Number(rows[0]), "1");
  EXPECT_EQ(RegistrySettings().NtfsDisable8dot3NameCreation, 1);
  EXPECT_EQ(Listing(Window->HistoryEvents), NextStartsListing(Machine));
}

// The chosen row's snapshot no longer exists. Restore must show an error, leave the registry
// alone, and replace the list with the empty one on disk.
TEST_F(ActionsTest, RestoreOfAnEntryThatAnotherProgramDeletedChangesNothingAndListsWhatTheNextStartLists) {
  ShowPageOf(Window->NonCashCheckBox);
  Click(Window->NonCashCheckBox);
  ApplyThroughWindow();
  ASSERT_EQ(DeleteAllInAnotherProgram(Machine), 0);
  const std::string registry = Describe(RegistrySettings());
  ClickNode(8);
  ClickHistoryRow(0);
  QTest::mouseClick(Window->restoreSpeedButton, Qt::LeftButton);

  ASSERT_EQ(Boxes.size(), 2u);
  EXPECT_EQ(Boxes[0].Text, Text(UiKey::DAgreeRestoreStr));
  EXPECT_EQ(Boxes[1].Text,
            "The chosen history entry could not be read (History event doesn't exist), so no setting was changed.");
  EXPECT_EQ(Describe(RegistrySettings()), registry);
  EXPECT_TRUE(HistoryRows().empty());
  EXPECT_EQ(Listing(Window->HistoryEvents), NextStartsListing(Machine));
}

// The other program's Apply after its Delete-all stored a different
// snapshot under the id of the row chosen here.
TEST_F(ActionsTest, RestoreOfARowWhoseIdNowHoldsAnotherProgramsSnapshotChangesNothingAndListsThatSnapshot) {
  ShowPageOf(Window->NonCashCheckBox);
  Click(Window->NonCashCheckBox);
  ApplyThroughWindow();
  Click(Window->NonUpdateDataCheckBox);
  ApplyThroughWindow();
  ASSERT_EQ(Window->HistoryEvents.size(), 2u);
  const DWORD mtuBefore = RegistrySettings().MTU;
  // 1400 must differ from the current MTU, so that the check after the other program shows its
  // Apply really wrote it.
  ASSERT_NE(mtuBefore, 1400u);
  // The other program's snapshot must carry a later second than the window's last event, so that
  // the two can be told apart by time.
  WaitForTheClockToPass(Window->HistoryEvents.back().Time);
  ASSERT_EQ(DeleteAllInAnotherProgram(Machine, 1400), 0);
  ASSERT_EQ(RegistrySettings().MTU, 1400u);
  const Listed others = NextStartsListing(Machine);
  ASSERT_EQ(others.size(), 1u);
  // The other program's single snapshot reuses the id of the window's row 0, which is the row the
  // Restore below picks.
  ASSERT_EQ(std::get<0>(others[0]), Window->HistoryEvents[0].RecordID);
  const std::string registry = Describe(RegistrySettings());
  const auto history = FolderContent(HistoryHost());

  ClickNode(8);
  ClickHistoryRow(0);
  QTest::mouseClick(Window->restoreSpeedButton, Qt::LeftButton);

  ASSERT_EQ(Boxes.size(), 2u);
  EXPECT_EQ(Boxes[0].Text, Text(UiKey::DAgreeRestoreStr));
  EXPECT_EQ(Boxes[1].Text,
            "The chosen history entry could not be read (History event doesn't exist), so no setting was changed.");
  EXPECT_EQ(Boxes[1].Type, static_cast<UINT>(MB_ICONERROR | MB_OK));
  EXPECT_EQ(Describe(RegistrySettings()), registry);
  EXPECT_EQ(FolderContent(HistoryHost()), history);
  // The list is reloaded from disk and now holds the other program's snapshot instead of the
  // window's two rows.
  EXPECT_EQ(HistoryRows().size(), 1u);
  EXPECT_EQ(Listing(Window->HistoryEvents), others);
  EXPECT_EQ(Window->HistoryEvents[0].MTU, mtuBefore);  // the state before the other program's Apply
}

}  // namespace
