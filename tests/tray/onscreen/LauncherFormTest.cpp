// The launcher's form made in this process on an X server of the test's own
// with trayer as the notification area, so that its icon exists: its hint,
// and what each answer of WinExec makes of a request to start Velmora. The
// test executable is linked with WinExec wrapped, so that a test chooses the
// answer.
#include "../TrayHost.h"
#include "Mainvelmoratray.h"
#include "support/TestMachine.h"

#include <framework/Application.h>
#include <framework/Dialogs.h>
#include <platform/Paths.h>

#include <windows.h>

#include <QSystemTrayIcon>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct WinExecCall {
  std::string CommandLine;
  UINT ShowCommand;
};

// What the wrapped WinExec answers while it is set; the real one runs
// otherwise. Every call is noted.
std::optional<UINT> WinExecAnswer;
std::vector<WinExecCall> WinExecCalls;

}  // namespace

extern "C" UINT __real__Z7WinExecPKcj(LPCSTR cmdLine, UINT showCommand);
extern "C" UINT __wrap__Z7WinExecPKcj(LPCSTR cmdLine, UINT showCommand) {
  WinExecCalls.push_back({cmdLine, showCommand});
  return WinExecAnswer ? *WinExecAnswer : __real__Z7WinExecPKcj(cmdLine, showCommand);
}

namespace {

using velmora::test::TestMachine;

class LauncherFormTest : public ::testing::Test {
 protected:
  LauncherFormTest() {
    FirstPaintDone = 0;
    WinExecAnswer.reset();
    WinExecCalls.clear();
    framework::SetMessageBoxHook([this](const framework::MessageBoxCall& call) {
      Boxes.push_back(call);
      return IDOK;
    });
  }
  ~LauncherFormTest() override { framework::SetMessageBoxHook({}); }

  TestMachine Machine;
  std::vector<framework::MessageBoxCall> Boxes;
};

TEST_F(LauncherFormTest, TheIconShowsTheHint) {
  TVelmoraTray form(nullptr);
  EXPECT_TRUE(form.TrayIcon1->Visible());
  EXPECT_EQ(form.TrayIcon1->Hint(), "Velmora v2.1");
  const QSystemTrayIcon* icon = form.TrayIcon1->findChild<QSystemTrayIcon*>();
  ASSERT_NE(icon, nullptr);
  EXPECT_TRUE(icon->isVisible());
  EXPECT_EQ(icon->toolTip(), u"Velmora v2.1");
}

struct AnswerCase {
  const char* Name;
  std::optional<UINT> Answer;  // none: the real WinExec, with no Velmora.exe beside
  bool Fails;
};

void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.Name; }

const AnswerCase kAnswers[] = {
    {"NothingBesideTheLauncher", std::nullopt, true},
    {"Zero", 0, true},
    {"FileNotFound", ERROR_FILE_NOT_FOUND, true},
    {"ThirtyOne", 31, true},
    {"ThirtyTwo", 32, true},
    {"ThirtyThree", 33, false},
    {"Started", 42, false},
};

class LauncherAnswerTest : public LauncherFormTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(LauncherAnswerTest, AnAnswerOf32OrLessShowsTheNotFoundBox) {
  const AnswerCase& c = GetParam();
  WinExecAnswer = c.Answer;
  TVelmoraTray form(nullptr);
  form.FormPaint(&form);
  EXPECT_TRUE(WinExecCalls.empty());
  EXPECT_TRUE(Boxes.empty());

  form.FormPaint(form.Show);
  const std::string velmora =
      platform::WindowsPath(fs::canonical("/proc/self/exe").parent_path() / "Velmora.exe").value();
  ASSERT_EQ(WinExecCalls.size(), 1u);
  EXPECT_EQ(WinExecCalls[0].CommandLine, "\"" + velmora + "\"");
  EXPECT_EQ(WinExecCalls[0].ShowCommand, static_cast<UINT>(SW_SHOWNORMAL));
  if (!c.Fails) {
    EXPECT_TRUE(Boxes.empty());
    return;
  }
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Text, "Velmora.exe not found");
  EXPECT_EQ(Boxes[0].Caption, "Velmora Error");
  EXPECT_EQ(Boxes[0].Type, static_cast<UINT>(MB_ICONERROR | MB_OK));
  EXPECT_EQ(Boxes[0].Owner, framework::HandleOf(&form));
  EXPECT_TRUE(form.TrayIcon1->Visible());
}

INSTANTIATE_TEST_SUITE_P(Answers, LauncherAnswerTest, ::testing::ValuesIn(kAnswers),
                         [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.Name); });

}  // namespace

// The X server with trayer runs for the whole executable, since the
// application object takes its display once; listing the tests needs none.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  std::string notes = (fs::temp_directory_path() / "velmora-tray-XXXXXX").string();
  if (::mkdtemp(notes.data()) == nullptr) return 1;
  int result = 1;
  try {
    velmora::test::XDisplay display(notes);
    for (const auto& [name, value] : display.Environment()) ::setenv(name.c_str(), value.c_str(), 1);
    TApplication application(argc, argv);
    result = RUN_ALL_TESTS();
  } catch (const std::exception& failure) {
    std::cerr << failure.what() << "\n";
  }
  fs::remove_all(notes);
  return result;
}
