// The end-to-end test's probe, for a program folder:
//   settings          every setting as the registry holds it, one per line
//   history           every stored event as "<record id> <kind>"
//   place <control>   "x y": the control's centre in the main window, its
//                     page shown; "node<N>" for tree node N
#include "Catalog.h"
#include "ErrorLog/ErrorLog.h"
#include "GHistory.h"
#include "HistoryEvent.h"
#include "Windowmain.h"
#include "support/SettingsTesting.h"

#include <framework/Application.h>
#include <framework/Dialogs.h>
#include <platform/Paths.h>

#include <QScrollArea>
#include <QTest>

#include <cstdio>
#include <string>
#include <vector>

namespace {

int PrintSettings() {
  std::fputs(velmora::test::Describe(velmora::test::RegistrySettings(), '\n').c_str(), stdout);
  return 0;
}

int PrintHistory() {
  GHistory history(ProgramFolder + "history", 512);
  HISTORY_EVENT event;
  for (history.GetFirstEvent(event); event.Found == 1; history.GetNextEvent(event))
    std::printf("%d %d\n", event.RecordID, event.Kind);
  return 0;
}

QTreeWidgetItem* Node(QTreeWidget* tree, int index) {
  std::vector<QTreeWidgetItem*> nodes;
  for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) nodes.push_back(*it);
  return index >= 0 && index < static_cast<int>(nodes.size()) ? nodes[static_cast<size_t>(index)] : nullptr;
}

void ClickNode(QTreeWidget* tree, int index) {
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(Node(tree, index)).center());
}

int PrintPlace(const std::string& name) {
  framework::SetMessageBoxHook([](const framework::MessageBoxCall&) { return IDOK; });
  Application->CreateForm(MainWindowForm);
  TMainWindowForm* window = MainWindowForm;
  window->show();
  if (!QTest::qWaitForWindowExposed(window)) return 1;
  QTreeWidget* tree = window->MuneTreeView;
  QPoint centre;
  if (name.rfind("node", 0) == 0) {
    QTreeWidgetItem* node = Node(tree, std::stoi(name.substr(4)));
    if (node == nullptr) return 1;
    centre = tree->viewport()->mapTo(window, tree->visualItemRect(node).center());
  } else {
    QWidget* control = window->findChild<QWidget*>(QString::fromStdString(name));
    if (control == nullptr) return 1;
    static const char* const pages[9] = {"SystemScrollBox", "SystemSpeedScrollBox", "SettingsScrollBox",
                                         "SafetyScrollBox", "UtilitesScrollBox",    "InetScrollBox",
                                         "NetScrollBox",    "HistoryScrollBox",     "ListHistoryScrollBox"};
    for (int i = 0; i < 9; ++i)
      if (QWidget* page = window->findChild<QWidget*>(pages[i]); page != nullptr && page->isAncestorOf(control))
        ClickNode(tree, i);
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
  ProgramFolder = platform::WindowsPath(argv[2]) + "\\";
  if (command == "settings") return PrintSettings();
  if (command == "history") return PrintHistory();
  if (command == "place" && argc == 4) return PrintPlace(argv[3]);
  return 2;
}
