// The main window with what its actions touch: the registry read through the
// catalog, the history folder's files, fake system tools that record their
// start, and the topic page that the help popup shows.
#pragma once

#include "Catalog.h"
#include "UiTexts.h"
#include "support/SettingsTesting.h"
#include "support/qt/MainWindowTesting.h"
#include "support/window/WindowDriving.h"

#include <QCheckBox>
#include <QTreeWidget>
#include <QWidget>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velmora::test {

// Settings that read back as written: every flag on (DisablePagingExecutive
// too, since KernelResident shares its value), every number set.
OPTIMIZATION_DATA EverySettingOn();

// The program files that each of the twelve tool buttons starts through the
// shell; each records its name and parameters in the log below.
void InstallFakeTools(const TestMachine& machine);
std::filesystem::path ToolLog(const TestMachine& machine);
// The lines of the log, after waiting up to waitMs for at least count lines.
std::vector<std::string> StartedTools(const TestMachine& machine, size_t count, int waitMs);

std::filesystem::path ComponentList(const TestMachine& machine);

class ActionsTest : public MainWindowTest {
 protected:
  void SetUp() override;

  template <class T = QWidget>
  T* Find(const char* name) {
    T* control = Window->findChild<T*>(QString::fromLatin1(name));
    if (control == nullptr) ADD_FAILURE() << "no control " << name;
    return control;
  }

  // A left click on the tree node, as the user selects a page.
  void ClickNode(int index);
  // Shows the page that is or holds the control, through its tree node; a
  // control on no page (the top bar's) stays as it is.
  void ShowPageOf(QWidget* control);
  // A click where a user would aim: a check box at its indicator, anything
  // else at its centre.
  void Click(QWidget* control);
  // Presses the top-bar button that switches the help mode.
  void SwitchHelpMode();
  // The rows of the history list, each as "number|date|action".
  std::vector<std::string> HistoryRows();
  void ClickHistoryRow(int row);
  // Apply through the window with OK and No; the boxes are forgotten.
  void ApplyThroughWindow();

  // The topic on the page the help popup was last given: the number of its
  // marker, -1 for the no-topic entry; none when no page was written since
  // ForgetTopicPage.
  std::optional<int> ShownTopic();
  void ForgetTopicPage();

  std::filesystem::path HistoryHost() const { return Machine.Program / "history"; }
  const std::string& Text(UiKey key) const { return UiText(key); }
};

}  // namespace velmora::test
