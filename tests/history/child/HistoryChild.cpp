// A second process on a test's machine:
//   history_child <machine> <program folder> apply    applies changing settings without end
//   history_child <machine> <program folder> record   stores snapshots without end, nothing else
// Both open the history of the program folder and print "ready" first, and
// leave the file "stored" in the program folder once their first snapshot is
// stored whole.
#include "Catalog.h"
#include "History.h"

#include "ErrorLog/ErrorLog.h"

#include <platform/Machine.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const bool applying = std::strcmp(argv[3], "apply") == 0;
  platform::SelectMachine(argv[1]);
  ProgramFolder = argv[2];
  std::vector<HISTORY_EVENT> events;
  InitHistory(&events);
  std::printf("ready\n");
  std::fflush(stdout);
  for (DWORD n = 1;; ++n) {
    OPTIMIZATION_DATA data;
    data.ClassicShell = data.CdfsCache = data.NetworkPrinters = static_cast<BYTE>(n % 2);
    data.KernelResident = data.DisablePagingExecutive = static_cast<BYTE>(n % 3 == 0);
    data.MTU = n;
    data.ContigFileAllocSize = n % 4 == 0 ? VALUE_NOT_SET : n;
    data.MenuShowDelay = n % 500;
    // Now and then an owner too long for one cluster.
    data.RegisteredOwner = "Owner " + std::to_string(n) + std::string(n % 7 == 0 ? 900 : n % 40, 'o');
    data.LegalNotice = static_cast<BYTE>(n % 2);
    data.LegalNoticeCaption = "Notice";
    data.LegalNoticeText = "Text " + std::to_string(n);
    if (applying) {
      ApplySettings(data, HISTORY_KIND_OPTIMIZATION);
    } else {
      HISTORY_EVENT event;
      static_cast<OPTIMIZATION_DATA&>(event) = data;
      event.Kind = HISTORY_KIND_OPTIMIZATION;
      Optimizations->AddEvent(event);
    }
    if (n == 1) CloseHandle(CreateFileA((ProgramFolder + "stored").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
  }
}
