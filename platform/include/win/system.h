// System facts: the running module, the Windows folder, memory, the clock.
#pragma once

#include "types.h"

// The running program's full path as a Z: path; returns the characters
// copied without the terminator (size when the path was cut), or 0 with
// ERROR_INVALID_NAME when a name on the path is one Windows forbids.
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

#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2

typedef struct _OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;  // 148, the size of this record
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
} OSVERSIONINFOA, *LPOSVERSIONINFOA;

// The version of Windows from machine.ini: platform NT gives
// VER_PLATFORM_WIN32_NT, 9x gives VER_PLATFORM_WIN32_WINDOWS; version and
// build as stated. FALSE with ERROR_INSUFFICIENT_BUFFER when the size field
// is not sizeof(OSVERSIONINFOA).
BOOL GetVersionExA(LPOSVERSIONINFOA versionInformation);

typedef struct _SYSTEMTIME {
  WORD wYear;
  WORD wMonth;      // 1 = January
  WORD wDayOfWeek;  // 0 = Sunday
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
} SYSTEMTIME, *LPSYSTEMTIME;

// The current date and time in the local time zone.
void GetLocalTime(LPSYSTEMTIME systemTime);
