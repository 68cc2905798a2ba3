// Folders and their entries: searching, creating, removing, attributes.
#pragma once

#include "types.h"

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_NORMAL 0x00000080
// A symbolic link, shown as itself and not as what it leads to; a link to a
// folder also has FILE_ATTRIBUTE_DIRECTORY.
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)

#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_WRITE_THROUGH 0x00000008

#define ERROR_NOT_SAME_DEVICE 17L
#define ERROR_NO_MORE_FILES 18L
#define ERROR_INVALID_NAME 123L
#define ERROR_DIRECTORY 267L

typedef struct _WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
} WIN32_FIND_DATAA, *LPWIN32_FIND_DATAA;

// Starts a search of one folder. The last component of the path is a name or
// a pattern with "*" (any run of characters) and "?" (one character), matched
// ignoring case; "*.*" matches every entry. A folder other than a drive root
// yields "." and ".." first when the pattern matches them. The first entry is
// stored in data; INVALID_HANDLE_VALUE when the folder is missing (3), cannot
// be read (5) or holds no matching entry (2).
HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData);
// The next entry of a search; FALSE with ERROR_NO_MORE_FILES after the last.
BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData);
BOOL FindClose(HANDLE hFindFile);

// A file without write permission is read-only and cannot be deleted (5);
// nor can an entry of a folder without write permission be removed or added.
BOOL DeleteFileA(LPCSTR lpFileName);
// Renames a file within its drive (17 across drives). An existing target is
// replaced only with MOVEFILE_REPLACE_EXISTING (else 183), and never when it
// is a folder or read-only (5). With MOVEFILE_WRITE_THROUGH the file's data is
// on the disk before it takes the new name.
BOOL MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags);
// 183 when the folder exists, 3 when its parent is missing.
BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
// 145 when the folder is not empty. A link to a folder is removed as a link;
// the folder it leads to stays.
BOOL RemoveDirectoryA(LPCSTR lpPathName);
// The attributes of the entry itself (a link as a link); INVALID_FILE_ATTRIBUTES
// when the path does not exist.
DWORD GetFileAttributesA(LPCSTR lpFileName);
