// A registry that cannot be used: Apply and Restore store and change nothing
// and say so in a box of the main window. One that fills up while the
// settings are written: they stop there, and the box says how many were
// written and that the snapshot was kept.
#include "ActionsTesting.h"
#include "support/FileSizeLimit.h"
#include "support/RegistryLog.h"

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using velmora::test::ActionsTest;
using velmora::test::EverySettingOn;
using velmora::test::FileSizeLimit;
using velmora::test::RegistrySettings;

// The registry.db under the window's open connection becomes read-only, so
// that every write to the registry fails.
class ReadOnlyRegistry : public ActionsTest {
 protected:
  void BreakRegistry() {
    fs::permissions(Machine.Machine / "registry.db",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }

  void ExpectRegistryBox(const framework::MessageBoxCall& box) {
    EXPECT_EQ(box.Owner, framework::HandleOf(Window));
    EXPECT_EQ(box.Text, "The registry of this machine cannot be used (error 1016), so nothing was stored or changed.");
    EXPECT_EQ(box.Type & 0xF0, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(box.Type & 0x0F, static_cast<UINT>(MB_OK));
  }
};

TEST_F(ReadOnlyRegistry, ApplyStoresNoSnapshotAndShowsTheBox) {
  ShowPageOf(Window->NonCashCheckBox);
  Click(Window->NonCashCheckBox);
  ASSERT_TRUE(Window->NonCashCheckBox->isChecked());
  BreakRegistry();

  QTest::mouseClick(Window->SpeedButton1, Qt::LeftButton);

  ASSERT_EQ(Boxes.size(), 2u);  // no restart is offered
  EXPECT_EQ(Boxes[0].Text, Text(UiKey::DAgreeSpeedButton1Str));
  ExpectRegistryBox(Boxes[1]);
  EXPECT_TRUE(HistoryRows().empty());
  EXPECT_EQ(framework::ControlCursor(Window), crDefault);
}

TEST_F(ReadOnlyRegistry, RestoreStoresNoSnapshotAndShowsTheBox) {
  ApplyThroughWindow();
  const auto rows = HistoryRows();
  ASSERT_EQ(rows.size(), 1u);
  BreakRegistry();

  ClickNode(8);
  ClickHistoryRow(0);
  QTest::mouseClick(Window->restoreSpeedButton, Qt::LeftButton);

  ASSERT_EQ(Boxes.size(), 2u);
  EXPECT_EQ(Boxes[0].Text, Text(UiKey::DAgreeRestoreStr));
  ExpectRegistryBox(Boxes[1]);
  EXPECT_EQ(HistoryRows(), rows);
}

// Every setting off, not set or empty.
OPTIMIZATION_DATA NothingSet() {
  OPTIMIZATION_DATA d;
#define ACTIONS_OFF(f) d.f = 0;
  VELMORA_FLAGS(ACTIONS_OFF)
#undef ACTIONS_OFF
#define ACTIONS_NOT_SET(f) d.f = VALUE_NOT_SET;
  VELMORA_NUMBERS(ACTIONS_NOT_SET)
#undef ACTIONS_NOT_SET
  return d;
}

// The window starts on a registry where nothing is set, with two history
// rows: the fresh registry's and then every setting on. This process may
// then write its files only up to a size, as on a full disk, that the
// registry's log reaches while the settings are written; the history's files
// stay below it.
class FillingRegistry : public ActionsTest {
 protected:
  void PrepareProgram() override {
    std::vector<HISTORY_EVENT> events;
    InitHistory(&events);
    ApplySettings(EverySettingOn(), HISTORY_KIND_OPTIMIZATION);
    ApplySettings(NothingSet(), HISTORY_KIND_OPTIMIZATION);
    velmora::test::DropOptimizations();
  }

  // The box of a registry that failed after the snapshot: the settings it
  // says were written, -1 when it is not that box.
  int WrittenSettingsIn(const framework::MessageBoxCall& box) {
    EXPECT_EQ(box.Owner, framework::HandleOf(Window));
    EXPECT_EQ(box.Type & 0xF0, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(box.Type & 0x0F, static_cast<UINT>(MB_OK));
    const std::string head = "The registry of this machine cannot be used (error 1016): ";
    const std::string tail =
        " of the 34 settings were written, the others were not. The snapshot taken before was kept, so the earlier "
        "state can be restored.";
    const std::string& text = box.Text;
    if (text.size() <= head.size() + tail.size() || text.compare(0, head.size(), head) != 0 ||
        text.compare(text.size() - tail.size(), tail.size(), tail) != 0) {
      ADD_FAILURE() << text;
      return -1;
    }
    return std::stoi(text.substr(head.size(), text.size() - head.size() - tail.size()));
  }
};

TEST_F(FillingRegistry, ApplyStopsAtTheFirstSettingNotWrittenAndOffersNoRestart) {
  // Steps 8, 18 and 21 of the writing order.
  QCheckBox* const boxes[] = {Window->NonCashCheckBox, Window->NonUpdateDataCheckBox, Window->NonWriteDriveCheckBox};
  BYTE OPTIMIZATION_DATA::*const fields[] = {&OPTIMIZATION_DATA::NtfsDisable8dot3NameCreation,
                                             &OPTIMIZATION_DATA::NtfsDisableLastAccessUpdate,
                                             &OPTIMIZATION_DATA::DisablePagingExecutive};
  const int steps[] = {8, 18, 21};
  for (QCheckBox* box : boxes) {
    ShowPageOf(box);
    Click(box);
    ASSERT_TRUE(box->isChecked());
  }
  velmora::test::EmptyRegistryLog(Machine);
  {
    // The log's header and one page and a half.
    const FileSizeLimit full(32 + 4120 + 2048);
    QTest::mouseClick(Window->SpeedButton1, Qt::LeftButton);
  }

  ASSERT_EQ(Boxes.size(), 2u);  // no restart is offered
  EXPECT_EQ(Boxes[0].Text, Text(UiKey::DAgreeSpeedButton1Str));
  const int written = WrittenSettingsIn(Boxes[1]);
  EXPECT_GE(written, 7);
  EXPECT_LT(written, 21);
  const OPTIMIZATION_DATA now = RegistrySettings();
  for (size_t i = 0; i < std::size(boxes); ++i) {
    EXPECT_EQ(now.*fields[i], steps[i] <= written ? 1 : 0) << "step " << steps[i];
    EXPECT_EQ(boxes[i]->isChecked(), now.*fields[i] == 1) << "step " << steps[i];
  }
  const auto rows = HistoryRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].substr(rows[2].rfind('|') + 1), Text(UiKey::TypeAction1Str));
  EXPECT_EQ(framework::ControlCursor(Window), crDefault);
}

TEST_F(FillingRegistry, RestoreStopsAtTheFirstSettingNotWrittenAndSaysNoRestoreDone) {
  ClickNode(8);
  ClickHistoryRow(1);
  velmora::test::EmptyRegistryLog(Machine);
  {
    const FileSizeLimit full(48 * 1024);
    QTest::mouseClick(Window->restoreSpeedButton, Qt::LeftButton);
  }

  ASSERT_EQ(Boxes.size(), 2u);
  EXPECT_EQ(Boxes[0].Text, Text(UiKey::DAgreeRestoreStr));
  const int written = WrittenSettingsIn(Boxes[1]);
  EXPECT_GT(written, 0);
  EXPECT_LT(written, 33);
  // The first setting of the writing order is back, the last but one not.
  const OPTIMIZATION_DATA now = RegistrySettings();
  EXPECT_EQ(now.WaitToKillAppTimeout, EverySettingOn().WaitToKillAppTimeout);
  EXPECT_EQ(now.NoInstrumentation, 0);
  const auto rows = HistoryRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].substr(rows[2].rfind('|') + 1), Text(UiKey::TypeAction2Str));
}

}  // namespace
