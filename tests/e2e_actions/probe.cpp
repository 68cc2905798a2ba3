// The end-to-end test's probe, for a program folder:
//   settings          every setting as the registry holds it, one per line
//   history           every stored event as "<record id> <kind>"
//   place <control>   "x y": the control's centre in the main window, its
//                     page shown; "node<N>" for tree node N
#include "Catalog.h"
#include "ErrorLog/ErrorLog.h"
#include "GHistory.h"
#include "GOptimizations.h"
#include "History.h"
#include "HistoryEvent.h"
#include "Windowmain.h"
#include "support/SettingsTesting.h"
#include "support/window/WindowDriving.h"

#include <framework/Application.h>
#include <framework/Dialogs.h>
#include <platform/Paths.h>

#include <QTest>

#include <cstdio>
#include <string>

namespace {

using velmora::test::Describe;
using velmora::test::Node;
using velmora::test::PageOf;
using velmora::test::RegistrySettings;
using velmora::test::ShowPageOf;

// The settings are read through the program's one catalog object, as the
// window reads them.
int PrintSettings() {
  GOptimizations catalog(ProgramFolder + "history");
  Optimizations = &catalog;
  std::fputs(Describe(RegistrySettings(), '\n').c_str(), stdout);
  Optimizations = nullptr;
  return 0;
}

int PrintHistory() {
  GHistory history(ProgramFolder + "history", 512);
  HISTORY_EVENT event;
  for (history.GetFirstEvent(event); event.Found == 1; history.GetNextEvent(event))
    std::printf("%d %d\n", event.RecordID, event.Kind);
  return 0;
}

int PrintPlace(const std::string& name) {
  framework::SetMessageBoxHook([](const framework::MessageBoxCall&) { return IDOK; });
  Application->CreateForm(MainWindowForm);
  TMainWindowForm* window = MainWindowForm;
  window->show();
  if (!QTest::qWaitForWindowExposed(window)) return 1;
  QPoint centre;
  if (name.rfind("node", 0) == 0) {
    QTreeWidget* tree = window->MuneTreeView;
    QTreeWidgetItem* node = Node(tree, std::stoi(name.substr(4)));
    if (node == nullptr) return 1;
    centre = tree->viewport()->mapTo(window, tree->visualItemRect(node).center());
  } else {
    QWidget* control = window->findChild<QWidget*>(QString::fromStdString(name));
    if (control == nullptr) return 1;
    if (PageOf(window, control) != -1) ShowPageOf(window, control);
    centre = control->mapTo(window, control->rect().center());
  }
  std::printf("%d %d\n", centre.x(), centre.y());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  TApplication application(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s settings|history|place <program folder> [control]\n", argv[0]);
    return 2;
  }
  const std::string command = argv[1];
  ProgramFolder = platform::WindowsPath(argv[2]).value() + "\\";
  if (command == "settings") return PrintSettings();
  if (command == "history") return PrintHistory();
  if (command == "place" && argc == 4) return PrintPlace(argv[3]);
  return 2;
}
