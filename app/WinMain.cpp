#include "WinMain.h"

#include "Windowmain.h"

#include "ErrorLog/ErrorLog.h"

#include <framework/Application.h>

#include <windows.h>

#include <QIcon>

namespace {

// The framework's application object wants a command line; the program
// reads none, so it gets the program's name only.
int ArgumentCount = 1;
char ProgramName[] = "Velmora";
char* Arguments[] = {ProgramName, nullptr};

}  // namespace

int WinMain() {
  char path[4096] = {};
  GetModuleFileNameA(nullptr, path, sizeof path - 1);
  ProgramFolder = ProgramFolderOf(path);

  TApplication application(ArgumentCount, Arguments);
  Application->UnknownErrorMessage = "Unknown error occurred. Please inform Ostrand about this error";
  try {
    Application->Initialize();
    Application->SetTitle("Velmora");
    // Every window of the program, its boxes too, shows the program's icon
    // in its title bar.
    QIcon icon;
    for (const int size : {16, 32, 48}) icon.addFile(QString::asprintf(":/program/%d.png", size));
    Application->setWindowIcon(icon);
    Application->CreateForm(MainWindowForm);
    Application->Run();
  } catch (const Exception& failure) {
    Application->ShowException(failure);
  } catch (...) {
    Application->ShowException(Exception(Application->UnknownErrorMessage));
  }
  return 0;
}
