#include "WinMain.h"

#include "Pictures.h"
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
  // The windows' pictures are decoded, and the registry's first call opens
  // its database and reads its layout, on a thread of their own while the
  // application and the main window are made: a few milliseconds. The
  // thread ends before the program does.
  framework::PicturesAhead decodedAhead(pictures::AtStart());
  const std::jthread startUp([&decodedAhead] {
    decodedAhead.Decode();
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
    for (const int size : pictures::ProgramIconSizes)
      icon.addPixmap(QPixmap::fromImage(framework::PngResource(pictures::ProgramIcon(size))));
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
