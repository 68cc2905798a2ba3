// The real launcher, copied into a program folder of the test's own and run
// on an X server of the test's own with trayer as the notification area:
// when it starts the main program, its menu, what a missing one shows, its
// second copy, and its end.
#include "TrayHost.h"
#include "support/CurrentFolder.h"
#include "support/StartedScripts.h"
#include "support/TestMachine.h"
#include "support/qt/ProgramFiles.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using velmora::test::ChildProcess;
using velmora::test::CurrentFolder;
using velmora::test::ReadHostFile;
using velmora::test::ScriptRunsFrom;
using velmora::test::TestMachine;
using velmora::test::WaitFor;
using velmora::test::XDisplay;

constexpr const char* kLauncherClass = "VelmoraTray";

class LauncherTest : public ::testing::Test {
 protected:
  // The launcher goes into Machine.Program / subfolder.
  void InstallLauncher(const fs::path& subfolder = {}) {
    Folder = Machine.Program / subfolder;
    fs::create_directories(Folder);
    fs::copy_file(VELMORA_TRAY_EXE, Folder / "VelmoraTray", fs::copy_options::overwrite_existing);
  }

  // A main program that only notes each start as a line of Starts.
  void InstallFakeVelmora() {
    std::ofstream(Folder / "Velmora") << "#!/bin/sh\necho started >> '" << Starts.string() << "'\n";
    fs::permissions(Folder / "Velmora", fs::perms::owner_all);
  }

  size_t StartCount() const {
    if (!fs::exists(Starts)) return 0;
    const std::string text = ReadHostFile(Starts);
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  }

  // Waits until the start count reaches count, and then until a start too
  // many would show: the launcher has taken a later click on its icon, so it
  // has made every start of what came before, and every program it started
  // has noted its start.
  ::testing::AssertionResult StartsReach(size_t count) const {
    if (WaitFor([&] { return StartCount() >= count; })) {
      // A middle click asks nothing of the launcher.
      const std::string before = IconPressTime();
      Display.Click(Icon(), 8, 8, 2);
      if (!WaitFor([&] { return IconPressTime() != before; }))
        return ::testing::AssertionFailure() << "the launcher did not take a click on its icon: " << before;
      if (!WaitFor([&] { return !ScriptRunsFrom(Machine.Root); }))
        return ::testing::AssertionFailure() << "a started program still runs";
    }
    if (StartCount() == count) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << StartCount() << " starts instead of " << count;
  }

  // The time of the latest mouse press that the launcher has taken on its
  // icon, which Qt notes on the icon's window.
  std::string IconPressTime() const { return Display.Run({"xprop", "-id", Icon(), "_NET_WM_USER_TIME"}); }

  std::unique_ptr<ChildProcess> StartLauncher() {
    return std::make_unique<ChildProcess>(std::vector<std::string>{(Folder / "VelmoraTray").string()},
                                          Display.Environment(), (Machine.Root / "launcher.log").string());
  }

  static bool Registered() { return FindWindowA("TVelmoraTray", "VelmoraTray") != nullptr; }

  // The launcher's own 1 x 1 form, shown or not.
  std::string FormWindow() const {
    const std::string found = Display.Run({"xdotool", "search", "--all", "--class", "--name", "^VelmoraTray$"});
    for (size_t start = 0; start < found.size();) {
      const size_t end = found.find('\n', start);
      const std::string id = found.substr(start, end - start);
      if (Display.Geometry(id).starts_with("1x1+")) return id;
      start = end == std::string::npos ? found.size() : end + 1;
    }
    return {};
  }

  // A started launcher has shown its icon, and its form has been on the
  // screen (to be painted) and has gone again.
  ::testing::AssertionResult LauncherIdle(ChildProcess& launcher) {
    const bool ready = WaitFor([&] {
      return !launcher.Running() || (Registered() && Display.TrayIcons(kLauncherClass).size() == 1 &&
                                     !FormWindow().empty() && HiddenAgain(1));
    });
    if (!ready || !launcher.Running())
      return ::testing::AssertionFailure() << "the launcher did not come up and hide: " << Log();
    return ::testing::AssertionSuccess();
  }

  // The form has been shown and hidden again this often.
  bool HiddenAgain(int times) const {
    const std::string form = FormWindow();
    return Display.Maps(form) == times && Display.Unmaps(form) == times && !Display.Mapped(form);
  }

  std::string Icon() const {
    const std::vector<std::string> icons = Display.TrayIcons(kLauncherClass);
    return icons.empty() ? std::string() : icons.front();
  }

  // The icon's menu while it is on the screen, or "".
  std::string OpenMenu() const {
    for (const std::string& window : Display.VisibleWindows(kLauncherClass))
      if (window != FormWindow()) return window;
    return {};
  }

  // Opens the icon's menu and picks an item by keys ("Down Return" for its
  // first item, "Up Return" for its last).
  ::testing::AssertionResult ChooseFromMenu(const std::string& keys) {
    Display.RightClick(Icon());
    if (!WaitFor([&] { return !OpenMenu().empty(); }))
      return ::testing::AssertionFailure() << "the icon's menu did not open";
    Display.Keys("", keys);
    return ::testing::AssertionSuccess();
  }

  // Answers the "Velmora.exe not found" box with Enter.
  ::testing::AssertionResult AnswerNotFoundBox() {
    std::string box;
    if (!WaitFor([&] { return !(box = Display.VisibleWindowNamed("Velmora Error")).empty(); }))
      return ::testing::AssertionFailure() << "no \"Velmora Error\" box";
    Display.Keys(box, "Return");
    if (!WaitFor([&] { return Display.VisibleWindowNamed("Velmora Error").empty(); }))
      return ::testing::AssertionFailure() << "the box stays open";
    return ::testing::AssertionSuccess();
  }

  std::string Log() const {
    const fs::path log = Machine.Root / "launcher.log";
    return fs::exists(log) ? ReadHostFile(log) : std::string();
  }

  TestMachine Machine;
  XDisplay Display{Machine.Root};
  fs::path Folder;
  fs::path Starts = Machine.Root / "starts.txt";
};

TEST_F(LauncherTest, ShowsItsIconAndHidesItsOneByOneForm) {
  InstallLauncher();
  auto launcher = StartLauncher();
  ASSERT_TRUE(LauncherIdle(*launcher));
  EXPECT_EQ(Display.Geometry(FormWindow()), "1x1+385+316");
  EXPECT_FALSE(Display.Mapped(FormWindow()));
  EXPECT_TRUE(Display.Mapped(Icon()));
  // No border: the form asks the window manager for no decorations (the
  // hints' flags hold 2, and their decorations are 0).
  const std::string hints = Display.Run({"xprop", "-id", FormWindow(), "_MOTIF_WM_HINTS"});
  std::smatch fields;
  ASSERT_TRUE(std::regex_search(hints, fields, std::regex(R"(= (0x[0-9a-f]+), 0x[0-9a-f]+, (0x[0-9a-f]+))")))
      << hints;
  EXPECT_TRUE(std::stoul(fields[1], nullptr, 16) & 2) << hints;
  EXPECT_EQ(std::stoul(fields[2], nullptr, 16), 0u) << hints;
}

class LauncherFolderTest : public LauncherTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LauncherFolderTest, TheFirstPaintStartsNothingAndEachDoubleClickStartsVelmoraOnce) {
  InstallLauncher(GetParam());
  InstallFakeVelmora();
  auto launcher = StartLauncher();
  ASSERT_TRUE(LauncherIdle(*launcher));
  EXPECT_TRUE(StartsReach(0));
  for (size_t click = 1; click <= 2; ++click) {
    Display.DoubleClick(Icon());
    EXPECT_TRUE(StartsReach(click));
    // Each double-click shows the form, whose paint starts Velmora and hides
    // it again.
    EXPECT_TRUE(WaitFor([&] { return HiddenAgain(static_cast<int>(click) + 1); }));
  }
  EXPECT_TRUE(launcher->Running());
}

INSTANTIATE_TEST_SUITE_P(Folders, LauncherFolderTest, ::testing::Values("", "Program Files/Velmora Tray"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(*info.param == '\0' ? "Plain" : "WithBlanks");
                         });

// A folder whose name holds a character that Windows forbids in names, and
// where a program stands that the launcher's command line would start if
// the folder's name were taken into a Windows path: from a"b the quoted
// word ends at the inner quote, at the program a beside the folder; a\b
// would be the folder b in a; a name that code page 1251 cannot hold would
// read as the folder ?? beside it.
struct ForbiddenFolder {
  const char* Name;
  const char* Folder;
  const char* Elsewhere;
};

void PrintTo(const ForbiddenFolder& c, std::ostream* out) { *out << c.Name; }

class LauncherForbiddenFolderTest : public LauncherTest, public ::testing::WithParamInterface<ForbiddenFolder> {};

TEST_P(LauncherForbiddenFolderTest, EachRequestShowsTheBoxAndStartsNothing) {
  InstallLauncher(GetParam().Folder);
  InstallFakeVelmora();
  // A main program also stands in the launcher's current folder.
  const fs::path current = Machine.Root / "current";
  for (const fs::path& elsewhere : {Machine.Program / GetParam().Elsewhere, current / "Velmora"}) {
    fs::create_directories(elsewhere.parent_path());
    std::ofstream(elsewhere) << "#!/bin/sh\necho started >> '" << Starts.string() << "'\n";
    fs::permissions(elsewhere, fs::perms::owner_all);
  }
  std::unique_ptr<ChildProcess> launcher;
  {
    const CurrentFolder inCurrent(current);
    launcher = StartLauncher();
  }
  ASSERT_TRUE(LauncherIdle(*launcher));

  Display.DoubleClick(Icon());
  EXPECT_TRUE(AnswerNotFoundBox());
  ASSERT_TRUE(ChooseFromMenu("Down Return"));
  EXPECT_TRUE(AnswerNotFoundBox());
  EXPECT_TRUE(StartsReach(0));
  EXPECT_TRUE(launcher->Running());
  EXPECT_EQ(Display.TrayIcons(kLauncherClass).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Folders, LauncherForbiddenFolderTest,
                         ::testing::Values(ForbiddenFolder{"Quote", "a\"b", "a"},
                                           ForbiddenFolder{"Backslash", "a\\b", "a/b/Velmora"},
                                           ForbiddenFolder{"OutsideCodePage", "\xE7\xA8\x8B\xE5\xBA\x8F", "?\?/Velmora"}),
                         [](const ::testing::TestParamInfo<ForbiddenFolder>& info) { return info.param.Name; });

TEST_F(LauncherTest, LaunchVelmoraStartsItOnceEachTime) {
  InstallLauncher();
  InstallFakeVelmora();
  auto launcher = StartLauncher();
  ASSERT_TRUE(LauncherIdle(*launcher));
  for (size_t choice = 1; choice <= 2; ++choice) {
    ASSERT_TRUE(ChooseFromMenu("Down Return"));
    EXPECT_TRUE(StartsReach(choice));
  }
  EXPECT_TRUE(launcher->Running());
}

TEST_F(LauncherTest, EachOfTwoQuickRightClicksOpensTheMenu) {
  InstallLauncher();
  InstallFakeVelmora();
  auto launcher = StartLauncher();
  ASSERT_TRUE(LauncherIdle(*launcher));
  // The second click falls within the desktop's double-click time, and on
  // the icon while the first one's menu is open.
  Display.RightClickTwice(Icon(), 100ms);
  EXPECT_TRUE(WaitFor([&] { return Display.PopupMaps() == 2 && !OpenMenu().empty(); }))
      << "menus shown: " << Display.PopupMaps() << ", one open now: " << !OpenMenu().empty();
  Display.Keys("", "Escape");
  EXPECT_TRUE(WaitFor([&] { return OpenMenu().empty(); }));
  EXPECT_EQ(StartCount(), 0u);
  EXPECT_TRUE(launcher->Running());
}

TEST_F(LauncherTest, WithoutVelmoraEachRequestShowsTheBoxAndTheLauncherStays) {
  InstallLauncher();
  auto launcher = StartLauncher();
  ASSERT_TRUE(LauncherIdle(*launcher));

  Display.DoubleClick(Icon());
  EXPECT_TRUE(AnswerNotFoundBox());
  ASSERT_TRUE(ChooseFromMenu("Down Return"));
  EXPECT_TRUE(AnswerNotFoundBox());
  Display.DoubleClick(Icon());
  EXPECT_TRUE(AnswerNotFoundBox());

  EXPECT_TRUE(launcher->Running());
  EXPECT_TRUE(Registered());
  EXPECT_EQ(Display.TrayIcons(kLauncherClass).size(), 1u);
  // It still starts Velmora once there is one.
  InstallFakeVelmora();
  Display.DoubleClick(Icon());
  EXPECT_TRUE(StartsReach(1));
}

TEST_F(LauncherTest, ExitEndsTheLauncherWithZeroAndRemovesTheIcon) {
  InstallLauncher();
  InstallFakeVelmora();
  auto launcher = StartLauncher();
  ASSERT_TRUE(LauncherIdle(*launcher));
  ASSERT_TRUE(ChooseFromMenu("Up Return"));
  EXPECT_EQ(launcher->WaitForExit(60000ms), 0) << Log();
  EXPECT_TRUE(Display.TrayIcons(kLauncherClass).empty());
  EXPECT_FALSE(Registered());
  EXPECT_EQ(StartCount(), 0u);
}

TEST_F(LauncherTest, ASecondLauncherEndsSilentlyWithZeroAndTheFirstRunsOn) {
  InstallLauncher();
  InstallFakeVelmora();
  auto first = StartLauncher();
  ASSERT_TRUE(LauncherIdle(*first));
  auto second = StartLauncher();
  // A box would keep it waiting for an answer that never comes.
  EXPECT_EQ(second->WaitForExit(60000ms), 0) << Log();
  EXPECT_TRUE(first->Running());
  EXPECT_TRUE(Registered());
  EXPECT_TRUE(WaitFor([&] { return Display.TrayIcons(kLauncherClass).size() == 1; }));
  EXPECT_EQ(StartCount(), 0u);
  Display.DoubleClick(Icon());
  EXPECT_TRUE(StartsReach(1));
}

// The processes running this executable file.
std::vector<pid_t> ProcessesOf(const fs::path& executable) {
  std::vector<pid_t> found;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code ec;
    const fs::path exe = fs::read_symlink(entry.path() / "exe", ec);
    if (!ec && exe == executable) found.push_back(std::stoi(name));
  }
  return found;
}

TEST_F(LauncherTest, LaunchVelmoraTwiceShowsOneRealMainWindow) {
  InstallLauncher();
  InstallProgramFiles(Machine);
  // The real main program, behind a Velmora that notes each start first.
  const fs::path real = Folder / "VelmoraMain";
  fs::copy_file(VELMORA_EXE, real, fs::copy_options::overwrite_existing);
  std::ofstream(Folder / "Velmora") << "#!/bin/sh\necho started >> '" << Starts.string() << "'\nexec '"
                                    << real.string() << "'\n";
  fs::permissions(Folder / "Velmora", fs::perms::owner_all);
  auto launcher = StartLauncher();
  ASSERT_TRUE(LauncherIdle(*launcher));

  ASSERT_TRUE(ChooseFromMenu("Down Return"));
  ASSERT_TRUE(WaitFor([&] { return FindWindowA("TMainWindowForm", "Velmora") != nullptr; }));
  ASSERT_TRUE(WaitFor([&] { return !Display.VisibleWindows("Velmora").empty(); }));
  ASSERT_TRUE(ChooseFromMenu("Down Return"));
  EXPECT_TRUE(StartsReach(2));
  // The second main program finds the first one's window and ends.
  std::vector<pid_t> running;
  EXPECT_TRUE(WaitFor([&] { return (running = ProcessesOf(fs::canonical(real))).size() == 1; }));
  EXPECT_EQ(Display.VisibleWindows("Velmora").size(), 1u);
  EXPECT_TRUE(FindWindowA("TMainWindowForm", "Velmora") != nullptr);
  for (pid_t velmora : ProcessesOf(fs::canonical(real))) ::kill(velmora, SIGKILL);
}

}  // namespace
