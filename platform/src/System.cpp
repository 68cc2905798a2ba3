#include <windows.h>

#include <platform/Machine.h>
#include <platform/Paths.h>

#include <cstring>
#include <unistd.h>

namespace {
thread_local DWORD LastError = ERROR_SUCCESS;
}

DWORD GetLastError() { return LastError; }
void SetLastError(DWORD code) { LastError = code; }

DWORD GetModuleFileNameA(HMODULE module, LPSTR filename, DWORD size) {
  if (module != nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  char buffer[4096];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n < 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  buffer[n] = 0;
  const std::string path = platform::WindowsPath(buffer);
  if (size == 0 || filename == nullptr) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (path.size() >= size) {
    std::memcpy(filename, path.data(), size - 1);
    filename[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(filename, path.c_str(), path.size() + 1);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(path.size());
}

BOOL GetVersionExA(LPOSVERSIONINFOA versionInformation) {
  if (versionInformation->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  const platform::MachineFacts& facts = platform::Facts();
  versionInformation->dwMajorVersion = facts.MajorVersion;
  versionInformation->dwMinorVersion = facts.MinorVersion;
  versionInformation->dwBuildNumber = facts.Build;
  versionInformation->dwPlatformId = facts.Platform == "9x" ? VER_PLATFORM_WIN32_WINDOWS : VER_PLATFORM_WIN32_NT;
  std::memset(versionInformation->szCSDVersion, 0, sizeof versionInformation->szCSDVersion);
  return TRUE;
}
