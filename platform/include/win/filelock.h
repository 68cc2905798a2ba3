// Files opened as handles, and exclusive byte-range locks on them.
#pragma once

#include "types.h"

#define GENERIC_READ 0x80000000UL
#define GENERIC_WRITE 0x40000000UL

#define FILE_SHARE_READ 0x00000001UL
#define FILE_SHARE_WRITE 0x00000002UL
#define FILE_SHARE_DELETE 0x00000004UL

#define CREATE_NEW 1UL
#define CREATE_ALWAYS 2UL
#define OPEN_EXISTING 3UL
#define OPEN_ALWAYS 4UL
#define TRUNCATE_EXISTING 5UL

#define FILE_FLAG_WRITE_THROUGH 0x80000000UL

#define LOCKFILE_FAIL_IMMEDIATELY 0x00000001UL
#define LOCKFILE_EXCLUSIVE_LOCK 0x00000002UL

#ifndef ERROR_NOT_LOCKED
#define ERROR_NOT_LOCKED 158L
#endif

typedef struct _OVERLAPPED {
  ULONG_PTR Internal;
  ULONG_PTR InternalHigh;
  DWORD Offset;
  DWORD OffsetHigh;
  HANDLE hEvent;
} OVERLAPPED, *LPOVERLAPPED;

// Opens or creates a file on a Windows path. Share modes are honoured
// between the handles of this process. CREATE_ALWAYS and OPEN_ALWAYS set
// ERROR_ALREADY_EXISTS when the file was there. On failure returns
// INVALID_HANDLE_VALUE with the error set (2 missing file, 3 missing folder,
// 5 access denied, 32 sharing violation, 80 file exists).
HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                   LPSECURITY_ATTRIBUTES securityAttributes, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE templateFile);

// Locks bytes Offset .. Offset + length - 1 of the file for this handle, the
// offset taken from the OVERLAPPED. A lock held through another handle, in
// this process or another, makes the call wait, or fail at once with
// ERROR_LOCK_VIOLATION under LOCKFILE_FAIL_IMMEDIATELY. Locks of one handle do
// not stack: a range that overlaps one this handle holds exclusively (or an
// exclusive request over one it holds shared) fails with ERROR_LOCK_VIOLATION.
BOOL LockFileEx(HANDLE file, DWORD flags, DWORD reserved, DWORD numberOfBytesToLockLow,
                DWORD numberOfBytesToLockHigh, LPOVERLAPPED overlapped);

// Releases a range locked through this handle; it must match a lock exactly
// (else ERROR_NOT_LOCKED).
BOOL UnlockFileEx(HANDLE file, DWORD reserved, DWORD numberOfBytesToUnlockLow,
                  DWORD numberOfBytesToUnlockHigh, LPOVERLAPPED overlapped);

// Closes a handle of CreateFileA; its locks go with it.
BOOL CloseHandle(HANDLE object);
