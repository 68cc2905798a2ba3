// Apply with Yes in the restart box: the real program on an X server, its
// boxes answered from the keyboard; a restart ends every program, so the
// child's end and the machine's restart log tell what happened.
#include "ActionsTesting.h"
#include "support/x11/XServer.h"

#include "GHistory.h"
#include "HistoryEvent.h"

#include <framework/Text.h>
#include <platform/Paths.h>

#include <fstream>
#include <regex>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using velmora::test::ActionsTest;
using velmora::test::ChildProcess;
using velmora::test::Describe;
using velmora::test::RegistrySettings;
using velmora::test::Variables;
using velmora::test::XServer;

std::string Utf8(const std::string& ansi) { return framework::ToQt(ansi).toStdString(); }

// A program folder of the child's own beside the test's, with the same files.
fs::path ChildFolder(const velmora::test::TestMachine& machine) {
  const fs::path folder = machine.Root / "child";
  fs::create_directories(folder / "history");
  fs::copy_file(machine.Program / "Velmora.ini", folder / "Velmora.ini");
  fs::copy(machine.Program / "localization", folder / "localization", fs::copy_options::recursive);
  fs::copy(machine.Program / "help", folder / "help", fs::copy_options::recursive);
  fs::copy_file(VELMORA_EXE, folder / "Velmora");
  return folder;
}

TEST_F(ActionsTest, ApplyWithYesRestartsWindowsAfterWritingTheSettings) {
  XServer server;
  if (server.Display.empty()) GTEST_SKIP() << "no X server";
  // The child lays out the same window as this one: Apply is at the same
  // place in it.
  const QPoint apply = Window->SpeedButton1->mapTo(Window, Window->SpeedButton1->rect().center());
  const std::string title = Window->windowTitle().toStdString();
  const OPTIMIZATION_DATA before = RegistrySettings();
  const fs::path folder = ChildFolder(Machine);
  const fs::path runtime = Machine.Root / "runtime";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all);

  Variables variables = server.Environment();
  variables.insert({{"VELMORA_SESSION", (Machine.Root / "child-session").string()},
                    {"XDG_RUNTIME_DIR", runtime.string()}});
  ChildProcess child({(folder / "Velmora").string()}, variables);
  const std::string main = server.WaitForWindow(title, 20s, child.Pid);
  ASSERT_FALSE(main.empty()) << "the main window did not appear";
  server.Click(main, apply.x(), apply.y());
  const std::string ask = server.WaitForWindow(Utf8(Text(UiKey::NAgreeSpeedButton1Str)), 10s, child.Pid);
  ASSERT_FALSE(ask.empty()) << "no question before Apply";
  server.Keys(ask, "Return");  // OK
  const std::string done = server.WaitForWindow(Utf8(Text(UiKey::NDoneSpeedButton1Str)), 10s, child.Pid);
  ASSERT_FALSE(done.empty()) << "no restart question after Apply";
  server.Keys(done, "Return");  // Yes, the box's first button
  EXPECT_EQ(child.WaitForExit(10s), 0);

  std::ifstream log(Machine.Machine / "restarts.log");
  std::vector<std::string> lines;
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(std::regex_match(lines[0], std::regex("[A-Z][a-z]{2} [A-Z][a-z]{2} \\d\\d \\d\\d:\\d\\d:\\d\\d \\d{4} "
                                                    "reboot forced")))
      << lines[0];
  // The controls were written: a menu delay that was not set goes in as 1.
  OPTIMIZATION_DATA expected = before;
  expected.MenuShowDelay = 1;
  EXPECT_EQ(Describe(RegistrySettings()), Describe(expected));
  GHistory history(platform::WindowsPath(folder / "history").value(), 512);
  HISTORY_EVENT event;
  history.GetFirstEvent(event);
  ASSERT_EQ(event.Found, 1);
  EXPECT_EQ(event.Kind, HISTORY_KIND_OPTIMIZATION);
  EXPECT_EQ(Describe(event), Describe(before));
  history.GetNextEvent(event);
  EXPECT_EQ(event.Found, 0);
}

}  // namespace
