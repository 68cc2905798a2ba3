/*
 * Reports a fixed Windows folder; a null or too small buffer gets the needed size, its zero
 * included.
 */
#include <windows.h>

#include <cstring>

namespace {
const char kWindowsFolder[] = "C:\\WINDOWS";
}

UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) {
  const UINT length = sizeof kWindowsFolder - 1;
  if (buffer == nullptr || size <= length) return length + 1;
  std::memcpy(buffer, kWindowsFolder, length + 1);
  return length;
}
