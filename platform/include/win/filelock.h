// Files opened as handles: positioned reads and writes, and exclusive
// byte-range locks on them.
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

typedef union _LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  };
  int64_t QuadPart;
} LARGE_INTEGER, *PLARGE_INTEGER;

typedef struct _BY_HANDLE_FILE_INFORMATION {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD dwVolumeSerialNumber;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD nNumberOfLinks;
  DWORD nFileIndexHigh;
  DWORD nFileIndexLow;
} BY_HANDLE_FILE_INFORMATION, *LPBY_HANDLE_FILE_INFORMATION;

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

// Reads up to numberOfBytesToRead bytes: at the OVERLAPPED's offset when one
// is given, else at the file pointer, which moves past them. Reading at or
// past the end succeeds with fewer bytes, 0 at the end. A handle opened
// without GENERIC_READ fails with ERROR_ACCESS_DENIED.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD numberOfBytesToRead, LPDWORD numberOfBytesRead,
              LPOVERLAPPED overlapped);
// Writes the bytes at the OVERLAPPED's offset, or at the file pointer, growing
// the file as needed. TRUE only when every byte was written; a full disk (or
// a file grown past its size limit) fails with ERROR_DISK_FULL and reports
// the bytes that did get written. A handle opened without GENERIC_WRITE fails
// with ERROR_ACCESS_DENIED.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD numberOfBytesToWrite, LPDWORD numberOfBytesWritten,
               LPOVERLAPPED overlapped);
BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER fileSize);
// Makes every byte written through any handle of the file durable on the disk.
BOOL FlushFileBuffers(HANDLE file);
// The file's size, times, link count (0 once the file was deleted while
// open) and the volume and index that tell two files apart.
BOOL GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information);

// Closes a handle of CreateFileA; its locks go with it.
BOOL CloseHandle(HANDLE object);
