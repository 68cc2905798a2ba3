// System facts: the running module, the Windows folder, memory.
#pragma once

#include "types.h"

// The running program's full path as a Z: path; returns the characters
// copied without the terminator (size when the path was cut).
DWORD GetModuleFileNameA(HMODULE module, LPSTR filename, DWORD size);

// The Windows folder, "C:\WINDOWS"; returns its length, or the size needed
// (terminator included) when the buffer is too small.
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);

typedef struct _MEMORYSTATUS {
  DWORD dwLength;
  DWORD dwMemoryLoad;
  DWORD dwTotalPhys;  // bytes, saturated at 0xFFFFFFFF past 4 GiB
  DWORD dwAvailPhys;
  DWORD dwTotalPageFile;
  DWORD dwAvailPageFile;
  DWORD dwTotalVirtual;
  DWORD dwAvailVirtual;
} MEMORYSTATUS, *LPMEMORYSTATUS;

// Physical memory is machine.ini's memory when set, else the host's.
void GlobalMemoryStatus(LPMEMORYSTATUS status);
