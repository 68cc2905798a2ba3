// A history store that cannot take the snapshot: Apply and Restore stop
// before any setting is written and say why in a box of the main window.
#include "ActionsTesting.h"

#include <fstream>

namespace {

namespace fs = std::filesystem;
using velmora::test::ActionsTest;
using velmora::test::Describe;
using velmora::test::RegistrySettings;

// The box that reports the failure: the main window's, saying what failed
// and that nothing was changed, with what the store threw.
void ExpectFailureBox(const framework::MessageBoxCall& box, TMainWindowForm* window, const std::string& thrown) {
  EXPECT_EQ(box.Owner, framework::HandleOf(window));
  EXPECT_NE(box.Text.find("could not be stored"), std::string::npos) << box.Text;
  EXPECT_NE(box.Text.find("no setting was changed"), std::string::npos) << box.Text;
  EXPECT_NE(box.Text.find(thrown), std::string::npos) << box.Text;
  EXPECT_EQ(box.Text.find("Unknown error"), std::string::npos) << box.Text;
  EXPECT_EQ(box.Type & 0xF0, static_cast<UINT>(MB_ICONERROR));
  EXPECT_EQ(box.Type & 0x0F, static_cast<UINT>(MB_OK));
}

// The store's data file is the full device: every write to it fails, as on
// a full disk. (Permissions would not do: the tests may run as root, and
// the store keeps its files open from the start.)
class FullDiskStore : public ActionsTest {
 protected:
  void PrepareProgram() override { fs::create_symlink("/dev/full", Machine.Program / "history" / "fs"); }
};

TEST_F(FullDiskStore, ApplyWritesNoSettingAndShowsTheRegistryAsItIs) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const std::string registry = Describe(RegistrySettings());
  ShowPageOf(Window->NonCashCheckBox);
  Click(Window->NonCashCheckBox);
  ASSERT_TRUE(Window->NonCashCheckBox->isChecked());

  QTest::mouseClick(Window->SpeedButton1, Qt::LeftButton);

  ASSERT_EQ(Boxes.size(), 2u);  // no restart is offered
  EXPECT_EQ(Boxes[0].Text, Text(UiKey::DAgreeSpeedButton1Str));
  ExpectFailureBox(Boxes[1], Window, "22");
  EXPECT_EQ(Describe(RegistrySettings()), registry);
  EXPECT_FALSE(Window->NonCashCheckBox->isChecked());
  EXPECT_TRUE(HistoryRows().empty());
  EXPECT_EQ(framework::ControlCursor(Window), crDefault);
}

TEST_F(ActionsTest, RestoreWhoseSnapshotCannotBeStoredWritesNoSetting) {
  ApplyThroughWindow();
  ShowPageOf(Window->NonCashCheckBox);
  Click(Window->NonCashCheckBox);
  ApplyThroughWindow();
  const std::string registry = Describe(RegistrySettings());
  ASSERT_EQ(RegistrySettings().NtfsDisable8dot3NameCreation, 1);
  const auto rows = HistoryRows();
  // The index now ends in half an entry, so the store cannot give the
  // snapshot an id.
  {
    std::ofstream index(HistoryHost() / "xidbata", std::ios::app | std::ios::binary);
    index.write("\x01\x00\x00\x00\x02\x00\x00\x00", 8);
  }

  ClickNode(8);
  ClickHistoryRow(0);
  QTest::mouseClick(Window->restoreSpeedButton, Qt::LeftButton);

  ASSERT_EQ(Boxes.size(), 2u);
  EXPECT_EQ(Boxes[0].Text, Text(UiKey::DAgreeRestoreStr));
  ExpectFailureBox(Boxes[1], Window, "3001");
  EXPECT_EQ(Describe(RegistrySettings()), registry);
  EXPECT_TRUE(Window->NonCashCheckBox->isChecked());
  EXPECT_EQ(HistoryRows(), rows);
}

}  // namespace
