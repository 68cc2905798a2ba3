// Processes: ending this one, starting others by a command line, and the
// shutdown privilege with the restart of the machine.
#pragma once

#include "types.h"

// Ends the calling process at once with this exit code: no destructor, no
// handler and no buffered output of this process runs.
[[noreturn]] void ExitProcess(UINT exitCode);

// Starts the program named by the command line's first word (a quoted first
// word may hold blanks), with the rest as its arguments split as Windows
// splits a command line. The program's path is resolved like other Windows
// paths, and "X.exe" that does not exist is found as the host executable
// "X". The process starts directly, never through a shell, and is not waited
// for. Returns a value above 31 when it started; 2 (ERROR_FILE_NOT_FOUND)
// when the file is missing, 3 when its folder is, and another value of 31 or
// less when the start failed.
UINT WinExec(LPCSTR cmdLine, UINT showCommand);

typedef struct _LUID {
  DWORD LowPart;
  LONG HighPart;
} LUID, *PLUID;

typedef struct _LUID_AND_ATTRIBUTES {
  LUID Luid;
  DWORD Attributes;
} LUID_AND_ATTRIBUTES;

typedef struct _TOKEN_PRIVILEGES {
  DWORD PrivilegeCount;
  LUID_AND_ATTRIBUTES Privileges[1];
} TOKEN_PRIVILEGES, *PTOKEN_PRIVILEGES;

typedef HANDLE* PHANDLE;

#define TOKEN_ADJUST_PRIVILEGES 0x0020
#define TOKEN_QUERY 0x0008
#define SE_PRIVILEGE_ENABLED 0x00000002L
#define SE_SHUTDOWN_NAME "SeShutdownPrivilege"

#define EWX_LOGOFF 0x00000000
#define EWX_SHUTDOWN 0x00000001
#define EWX_REBOOT 0x00000002
#define EWX_FORCE 0x00000004
#define EWX_POWEROFF 0x00000008

#define ERROR_NO_SUCH_PRIVILEGE 1313L
#define ERROR_PRIVILEGE_NOT_HELD 1314L
#define ERROR_NOT_ALL_ASSIGNED 1300L

// A pseudo handle of the calling process.
HANDLE GetCurrentProcess();
// The access token of a process (only the calling one's pseudo handle is
// known). The token holds the shutdown privilege, disabled until
// AdjustTokenPrivileges enables it; it lives as long as the process.
BOOL OpenProcessToken(HANDLE process, DWORD desiredAccess, PHANDLE token);
// The locally unique id of a privilege by name; only "SeShutdownPrivilege"
// is known (else ERROR_NO_SUCH_PRIVILEGE). systemName must be null.
BOOL LookupPrivilegeValueA(LPCSTR systemName, LPCSTR name, PLUID luid);
// Enables (SE_PRIVILEGE_ENABLED) or disables the privileges given. The token
// must have been opened with TOKEN_ADJUST_PRIVILEGES.
BOOL AdjustTokenPrivileges(HANDLE token, BOOL disableAll, PTOKEN_PRIVILEGES newState,
                           DWORD bufferLength, PTOKEN_PRIVILEGES previousState,
                           PDWORD returnLength);
// With the shutdown privilege enabled: appends a dated line naming the action
// to restarts.log in the machine folder and, since a forced restart ends every
// program, ends the calling process with exit code 0. Without it: FALSE with
// ERROR_PRIVILEGE_NOT_HELD, nothing recorded.
BOOL ExitWindowsEx(UINT flags, DWORD reason);
