// Conversion between UTF-16 and the ANSI code page, which is 1251.
#pragma once

#include "types.h"

#define CP_ACP 0
#define CP_THREAD_ACP 3

// Only the ANSI code page converts (CP_ACP or CP_THREAD_ACP); any other code
// page fails with ERROR_INVALID_PARAMETER. As on Windows: a size of -1
// converts up to and including the terminator; an output size of 0 asks for
// the size needed; a buffer too small fails with ERROR_INSUFFICIENT_BUFFER.
// A character that code page 1251 lacks becomes the default character ("?"
// unless given).
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideCount, LPSTR multi,
                        int multiSize, LPCSTR defaultChar, BOOL* usedDefaultChar);
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multi, int multiCount, LPWSTR wide,
                        int wideSize);
