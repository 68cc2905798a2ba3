#include "WinMain.h"

#include "Mainvelmoratray.h"

#include <framework/Application.h>

namespace {

TVelmoraTray* VelmoraTray = nullptr;

}  // namespace

int WinMain() {
  // The command line is not read; Qt only needs a program name.
  static int argc = 1;
  static char name[] = "VelmoraTray";
  static char* argv[] = {name, nullptr};
  TApplication application(argc, argv);
  try {
    Application->Initialize();
    Application->SetTitle("VelmoraTray");
    Application->CreateForm(VelmoraTray);
    Application->Run();
  } catch (...) {
    // A framework exception shows its message; any other failure an empty
    // one, which is the application's unknown-error text.
    Application->HandleException();
  }
  return 0;
}
