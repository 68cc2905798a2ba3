// A fixture with the real main window, built as the program builds it, in a
// machine and program folder of the test's own. Message boxes go to a hook
// that records each box and answers from a queue (OK when it is empty);
// beeps are counted.
#pragma once

#include "Windowmain.h"
#include "support/HistoryTesting.h"
#include "support/TestMachine.h"
#include "support/qt/ProgramFiles.h"

#include <framework/Application.h>
#include <framework/Cursor.h>
#include <framework/Dialogs.h>

#include <QTest>
#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace velmora::test {

class MainWindowTest : public ::testing::Test {
 protected:
  // Tests that need other program files change them in PrepareProgram.
  virtual void PrepareProgram() {}

  void SetUp() override {
    InstallProgramFiles(Machine);
    PrepareProgram();
    framework::SetMessageBoxHook([this](const framework::MessageBoxCall& call) {
      Boxes.push_back(call);
      if (Answers.empty()) return IDOK;
      const int answer = Answers.front();
      Answers.pop_front();
      return answer;
    });
    framework::SetBeepHook([this](UINT) { ++Beeps; });
    Application->MainForm = nullptr;
    Application->CreateForm(MainWindowForm);
    Window = MainWindowForm;
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window));
  }

  void TearDown() override {
    delete Window;
    MainWindowForm = nullptr;
    Application->MainForm = nullptr;
    Screen->SetCursor(crDefault);
    framework::SetMessageBoxHook({});
    framework::SetBeepHook({});
    DropOptimizations();
  }

  TestMachine Machine;
  TMainWindowForm* Window = nullptr;
  std::vector<framework::MessageBoxCall> Boxes;
  std::deque<int> Answers;
  int Beeps = 0;
};

}  // namespace velmora::test
