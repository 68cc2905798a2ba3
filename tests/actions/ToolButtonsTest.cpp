// The utilities page: each tool button starts its tool through the shell,
// a tool that is not there is reported, and the unhide button reports
// whether the component list was rewritten.
#include "ActionsTesting.h"

#include <framework/Text.h>

#include <ostream>

namespace {

namespace fs = std::filesystem;
using velmora::test::ActionsTest;
using velmora::test::ComponentList;
using velmora::test::InstallFakeTools;
using velmora::test::StartedTools;

// One row of the parameter table: the object name that Find looks the button up by, and the single
// command line that StartedTools must report after that button is clicked.
struct ToolCase {
  const char* Button;
  const char* Started;  // what the tool's program was started with
};

// Googletest finds this overload by argument-dependent lookup and uses it when a case fails, so
// the message reads, for example, "RegeditSpeedButton starts regedit" instead of the struct's raw
// bytes.
void PrintTo(const ToolCase& c, std::ostream* out) { *out << c.Button << " starts " << c.Started; }

// PrepareProgram puts the fake tools into the test machine, so each button's start can be read
// back through StartedTools; the tests below that use plain ActionsTest run without those tools.
class ToolButton : public ActionsTest, public ::testing::WithParamInterface<ToolCase> {
 protected:
  void PrepareProgram() override { InstallFakeTools(Machine); }
};

// ShowPageOf brings the button's page forward before the click; the case passes only if the one
// tool started matches Started and no message box was shown.
TEST_P(ToolButton, StartsItsTool) {
  QWidget* button = Find(GetParam().Button);
  ASSERT_NE(button, nullptr);
  ShowPageOf(button);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(StartedTools(Machine, 1, 5000), std::vector<std::string>{GetParam().Started});
  EXPECT_TRUE(Boxes.empty());
}

// The name generator turns each case's Button into its test name, such as RegeditSpeedButton;
// every button name here is letters only, which keeps it a valid test name.
INSTANTIATE_TEST_SUITE_P(
    Utilities, ToolButton,
    ::testing::Values(ToolCase{"SFCSpeedButton", "sfc /scannow"}, ToolCase{"MSCONFIGSpeedButton", "msconfig"},
                      ToolCase{"DefragmentSpeedButton", "mmc C:\\WINDOWS\\system32\\dfrg.msc"},
                      ToolCase{"NtBackupSpeedButton", "ntbackup"}, ToolCase{"RegeditSpeedButton", "regedit"},
                      ToolCase{"DevmenedgerSpeedButton", "mmc C:\\WINDOWS\\system32\\devmgmt.msc"},
                      ToolCase{"DiskSpeedButton", "mmc C:\\WINDOWS\\system32\\diskmgmt.msc"},
                      ToolCase{"DRXDSpeedButton", "dxdiag"},
                      ToolCase{"UserMSpeedButton", "mmc C:\\WINDOWS\\system32\\lusrmgr.msc"},
                      ToolCase{"WindowsUpdateSpeedButton", "wupdmgr"},
                      ToolCase{"SevicesGrpeditSpeedButton", "mmc C:\\WINDOWS\\system32\\services.msc"},
                      ToolCase{"GpeditSpeedButton", "mmc C:\\WINDOWS\\system32\\gpedit.msc"}),
    [](const ::testing::TestParamInfo<ToolCase>& info) { return std::string(info.param.Button); });

// Plain ActionsTest installs no fake tools, so regedit cannot be started and the not-found box is
// shown instead: information icon only, owned by the main window.
TEST_F(ActionsTest, AToolThatIsNotThereIsReported) {
  ShowPageOf(Window->RegeditSpeedButton);
  QTest::mouseClick(Window->RegeditSpeedButton, Qt::LeftButton);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Text, Text(UiKey::DNotFindProgram));
  EXPECT_EQ(Boxes[0].Caption, Text(UiKey::NNotFindProgram));
  EXPECT_EQ(Boxes[0].Type, static_cast<UINT>(MB_ICONINFORMATION));
  EXPECT_EQ(Boxes[0].Owner, framework::HandleOf(Window));
}

// The hide mark sits in the fourth comma field and is written once upper case and once lower case;
// both must come out as an empty field, with the other fields and the CRLF line ends left exactly
// as they were.
TEST_F(ActionsTest, UnhideRemovesEveryHideMarkAndSaysSo) {
  const fs::path list = ComponentList(Machine);
  velmora::test::WriteHostFile(list, "[Components]\r\nIndexing=ocgen.dll,OcEntry,indexing.inf,HIDE,7\r\n"
                                     "Games=ocgen.dll,OcEntry,games.inf,hide,7\r\n");
  ShowPageOf(Window->DisableHideSpeedButton);
  QTest::mouseClick(Window->DisableHideSpeedButton, Qt::LeftButton);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Text, Text(UiKey::DClearSysocInfStr));
  EXPECT_EQ(Boxes[0].Caption, Text(UiKey::NClearSysocInfStr));
  EXPECT_EQ(Boxes[0].Type, static_cast<UINT>(MB_ICONINFORMATION));
  EXPECT_EQ(Boxes[0].Owner, framework::HandleOf(Window));
  EXPECT_EQ(velmora::test::ReadHostFile(list), "[Components]\r\nIndexing=ocgen.dll,OcEntry,indexing.inf,,7\r\n"
                                               "Games=ocgen.dll,OcEntry,games.inf,,7\r\n");
}

// A missing component list gets the same not-found box as a missing tool, and the click must not
// create the file.
TEST_F(ActionsTest, UnhideWithoutAComponentListIsReportedAsNotFound) {
  fs::remove(ComponentList(Machine));
  ShowPageOf(Window->DisableHideSpeedButton);
  QTest::mouseClick(Window->DisableHideSpeedButton, Qt::LeftButton);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Text, Text(UiKey::DNotFindProgram));
  EXPECT_EQ(Boxes[0].Caption, Text(UiKey::NNotFindProgram));
  EXPECT_EQ(Boxes[0].Type, static_cast<UINT>(MB_ICONINFORMATION));
  EXPECT_FALSE(fs::exists(ComponentList(Machine)));
}

}  // namespace
