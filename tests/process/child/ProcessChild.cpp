// A process that ends the way a test wants (the machine is the inherited
// VELMORA_MACHINE):
//   process_child exit <code> <marker>   prints without flushing, then ExitProcess(code); an
//                                        exit handler and a static object's destructor would
//                                        write marker
//   process_child restart <step>...      runs the steps in order, printing each result as
//                                        "<name> <returned> <last error>":
//                                        open-adjust, open-query  OpenProcessToken with
//                                          TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, or TOKEN_QUERY
//                                        enable, disable          AdjustTokenPrivileges of the
//                                          shutdown privilege with SE_PRIVILEGE_ENABLED, or 0
//                                        disable-all              AdjustTokenPrivileges(TRUE)
//                                        exit                     ExitWindowsEx(EWX_REBOOT | EWX_FORCE)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string Marker;

void WriteMarker() {
  if (FILE* file = std::fopen(Marker.c_str(), "w")) std::fclose(file);
}

struct WritesMarkerWhenDestroyed {
  ~WritesMarkerWhenDestroyed() { WriteMarker(); }
};

void Print(const char* step, BOOL returned) {
  std::printf("%s %d %u\n", step, returned, static_cast<unsigned>(GetLastError()));
  std::fflush(stdout);
}

BOOL Adjust(HANDLE token, DWORD attributes) {
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = attributes;
  if (!LookupPrivilegeValueA(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid)) return FALSE;
  return AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
}

int Restart(int count, char** steps) {
  HANDLE token = nullptr;
  for (int i = 0; i < count; ++i) {
    const std::string step = steps[i];
    SetLastError(ERROR_SUCCESS);
    if (step == "open-adjust") {
      Print(steps[i], OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token));
    } else if (step == "open-query") {
      Print(steps[i], OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    } else if (step == "enable") {
      Print(steps[i], Adjust(token, SE_PRIVILEGE_ENABLED));
    } else if (step == "disable") {
      Print(steps[i], Adjust(token, 0));
    } else if (step == "disable-all") {
      Print(steps[i], AdjustTokenPrivileges(token, TRUE, nullptr, 0, nullptr, nullptr));
    } else if (step == "exit") {
      Print(steps[i], ExitWindowsEx(EWX_REBOOT | EWX_FORCE, 0));
    } else {
      return 2;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string command = argv[1];
  if (command == "exit" && argc == 4) {
    Marker = argv[3];
    static WritesMarkerWhenDestroyed destroyed;
    std::atexit(WriteMarker);
    std::printf("buffered output");
    ExitProcess(static_cast<UINT>(std::strtoul(argv[2], nullptr, 10)));
  }
  if (command == "restart") return Restart(argc - 2, argv + 2);
  return 2;
}
