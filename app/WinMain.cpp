#include "WinMain.h"

#include "Windowmain.h"

#include "ErrorLog/ErrorLog.h"

#include <framework/Application.h>
#include <framework/Dialogs.h>
#include <framework/Png.h>

#include <windows.h>

#include <QIcon>

#include <thread>

namespace {

// The framework's application object wants a command line; the program
// reads none, so it gets the program's name only.
int ArgumentCount = 1;
char ProgramName[] = "Velmora";
char* Arguments[] = {ProgramName, nullptr};

}  // namespace

int WinMain() {
  char path[4096] = {};
  // A program file that has no Windows path, or one longer than the buffer,
  // leaves the program no folder of its own; it takes no other in its place.
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path - 1);
  const bool named = length != 0 && length < sizeof path - 1;
  if (named) ProgramFolder = ProgramFolderOf(path);
  // The registry's first call opens its database and reads its layout, a
  // few milliseconds that this thread spends while the window is built. It
  // ends before the program does.
  const std::jthread openRegistry([] {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet", 0, KEY_READ, &key) == ERROR_SUCCESS)
      RegCloseKey(key);
  });

  TApplication application(ArgumentCount, Arguments);
  Application->UnknownErrorMessage = "Unknown error occurred. Please inform Ostrand about this error";
  try {
    Application->Initialize();
    Application->SetTitle("Velmora");
    // Every window of the program, its boxes too, shows the program's icon
    // in its title bar.
    QIcon icon;
    for (const int size : {16, 32, 48})
      icon.addPixmap(QPixmap::fromImage(framework::PngResource(QString::asprintf(":/program/%d.png", size))));
    Application->setWindowIcon(icon);
    if (!named) {
      MessageBoxA(nullptr, "Error loading program files. Reinstalling the program can fix this error", "Velmora Error",
                  MB_ICONERROR | MB_OK);
      return 0;
    }
    Application->CreateForm(MainWindowForm);
    Application->Run();
  } catch (const Exception& failure) {
    Application->ShowException(failure);
  } catch (...) {
    Application->ShowException(Exception(Application->UnknownErrorMessage));
  }
  return 0;
}
