/*
 * Helpers for the action tests. EverySettingOn builds a settings record with every flag on and
 * each number set to a value the window keeps. InstallFakeTools places shell scripts in the
 * machine's system32 folder under the tools' names; each script appends its name and arguments to
 * the log that StartedTools polls. ActionsTest drives the tree, the check boxes, the history list,
 * Apply and the help popup's topic page. The scripts must be installed before the window starts a
 * tool, and StartedTools returns whatever lines the log holds by its deadline.
 */
#include "ActionsTesting.h"

#include <framework/Text.h>
#include <platform/Machine.h>

#include <QAbstractButton>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace velmora::test {

namespace {

// The twelve tools as the shell finds them: programs, and the consoles that
// the management console opens.
const char* const kPrograms[] = {"sfc", "msconfig", "dxdiag", "ntbackup", "regedit", "wupdmgr", "mmc"};
const char* const kConsoles[] = {"dfrg.msc",     "diskmgmt.msc", "lusrmgr.msc",
                                 "services.msc", "gpedit.msc",   "devmgmt.msc"};

// EnsureMachine runs on every call before DriveC is read, as it does in ComponentList.
fs::path System32() {
  platform::EnsureMachine();
  return platform::DriveC() / "WINDOWS" / "system32";
}

}  // namespace

OPTIMIZATION_DATA EverySettingOn() {
  OPTIMIZATION_DATA d;
// VELMORA_FLAGS expands ACTIONS_ON once per flag field, so each becomes d.X = 1; a flag added to
// that list is set here with no further change.
#define ACTIONS_ON(f) d.f = 1;
  VELMORA_FLAGS(ACTIONS_ON)
  // Values the window can show and write back unchanged: a cluster size of
  // its list, whole hours, numbers within the spin edits' ranges.
  d.ContigFileAllocSize = 512;
  d.MenuShowDelay = 400;
  d.WaitToKillServiceTimeout = 20000;
  d.WaitToKillAppTimeout = 20000;
  d.HungAppTimeout = 5000;
  d.MTU = 1500;
  d.TCPWindowSize = 65535;
  d.DefaultTTL = 128;
  // 7200 seconds is 2 whole hours, the unit the synchronization spin edit shows.
  d.SpecialPollInterval = 7200;
  d.RegisteredOwner = "Owner";
  d.RegisteredOrganization = "Firm";
  d.LegalNoticeCaption = "Notice";
  d.LegalNoticeText = "Read this";
  return d;
}

fs::path ToolLog(const TestMachine& machine) { return machine.Machine / "started.txt"; }

void InstallFakeTools(const TestMachine& machine) {
  const fs::path folder = System32();
  // "${*:+ $*}" expands to a space and the arguments only when there are any, so a bare start logs
  // just the name ("regedit") and one with arguments logs "regedit /s x".
  const std::string script = "#!/bin/sh\nprintf '%s%s\\n' \"$(basename \"$0\")\" \"${*:+ $*}\" >> '" +
                             ToolLog(machine).string() + "'\n";
  for (const char* name : kPrograms) {
    WriteHostFile(folder / name, script);
    // The execute bits let the shell run the script as a program.
    fs::permissions(folder / name, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  }
  // Consoles are written as plain text without execute bits; only the programs get them.
  for (const char* name : kConsoles) WriteHostFile(folder / name, "console\r\n");
}

// Each pass clears and rereads the whole log, so lines are never counted twice; a missing log
// reads as no lines.
std::vector<std::string> StartedTools(const TestMachine& machine, size_t count, int waitMs) {
  std::vector<std::string> lines;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    lines.clear();
    std::ifstream in(ToolLog(machine));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // With count 0 and waitMs 0 this returns after one read, which is how a caller checks that
    // nothing was started.
    if (lines.size() >= count || std::chrono::steady_clock::now() >= deadline) return lines;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

fs::path ComponentList(const TestMachine&) {
  platform::EnsureMachine();
  return platform::DriveC() / "WINDOWS" / "inf" / "sysoc.inf";
}

// Key clicks and focus changes need an active window, so the fixture stops here if the window
// never becomes active.
void ActionsTest::SetUp() {
  MainWindowTest::SetUp();
  Window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Window));
}

void ActionsTest::ClickNode(int index) { velmora::test::ClickNode(Window, index); }

void ActionsTest::ShowPageOf(QWidget* control) {
  // PageOf gives -1 for a control on no page; such a control is left as it is.
  if (PageOf(Window, control) != -1) velmora::test::ShowPageOf(Window, control);
}

void ActionsTest::Click(QWidget* control) {
  if (auto* box = qobject_cast<QCheckBox*>(control))
    ClickBox(box);
  else
    QTest::mouseClick(control, Qt::LeftButton);
}

void ActionsTest::SwitchHelpMode() { QTest::mouseClick(Window->SpeedButton2, Qt::LeftButton); }

std::vector<std::string> ActionsTest::HistoryRows() {
  std::vector<std::string> rows;
  QTreeWidget* list = Window->HistoryListView;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = list->topLevelItem(i);
    rows.push_back(framework::FromQt(row->text(0)) + "|" + framework::FromQt(row->text(1)) + "|" +
                   framework::FromQt(row->text(2)));
  }
  return rows;
}

void ActionsTest::ClickHistoryRow(int row) {
  QTreeWidget* list = Window->HistoryListView;
  QTreeWidgetItem* item = list->topLevelItem(row);
  // topLevelItem gives nullptr past the last row; throwing names the missing row instead of
  // dereferencing null.
  if (item == nullptr) throw std::runtime_error("no history row " + std::to_string(row));
  // Items are drawn in the viewport, so the click goes there at the row's visual centre.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

void ActionsTest::ApplyThroughWindow() {
  // IDOK answers the confirmation box and IDNO the done box that follows. Both lists are cleared
  // afterwards so later boxes neither reuse these answers nor count these boxes.
  Answers = {IDOK, IDNO};
  QTest::mouseClick(Window->SpeedButton1, Qt::LeftButton);
  Answers.clear();
  Boxes.clear();
}

std::optional<int> ActionsTest::ShownTopic() {
  const fs::path page = Machine.Program / "help" / "zolttemphelp.htm";
  if (!fs::exists(page)) return std::nullopt;
  const std::string text = ReadHostFile(page);
  // Without the marker, the no-topic text maps to -1 and any other page to none.
  const size_t marker = text.find("<!--%Index");
  if (marker == std::string::npos)
    return text.find("No Help topic is associated with this item.") != std::string::npos ? std::optional<int>(-1)
                                                                                         : std::nullopt;
  // The marker is 10 characters, so the substring starts at the number; stoi stops at the first
  // non-digit, so "<!--%Index22&300,120%" gives 22.
  return std::stoi(text.substr(marker + 10));
}

void ActionsTest::ForgetTopicPage() { fs::remove(Machine.Program / "help" / "zolttemphelp.htm"); }

}  // namespace velmora::test
