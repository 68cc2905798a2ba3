// A registry that cannot be used: Apply and Restore store and change nothing
// and say so in a box of the main window.
#include "ActionsTesting.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using velmora::test::ActionsTest;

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

}  // namespace
