/*
 * Stands in for Win32 calls on Linux: a per-thread last-error code that the other functions set,
 * the program's own path read from /proc/self/exe and turned into a Windows path, version numbers
 * from platform::Facts, and local time from the real-time clock.
 */
#include <windows.h>

#include <platform/Machine.h>
#include <platform/Paths.h>

#include <cstring>
#include <ctime>
#include <unistd.h>

namespace {
// Thread-local, as Win32 keeps it, so one thread's failure never shows in another's GetLastError.
thread_local DWORD LastError = ERROR_SUCCESS;
}

DWORD GetLastError() { return LastError; }
void SetLastError(DWORD code) { LastError = code; }

DWORD GetModuleFileNameA(HMODULE module, LPSTR filename, DWORD size) {
  // Only the running program's own file is known; any other module handle fails.
  if (module != nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  char buffer[4096];
  // One byte is kept for the terminator, which readlink never writes.
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n < 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  buffer[n] = 0;
  // A program file with a name on its way that Windows forbids, or that the
  // code page cannot hold, has no Windows path, and no other is given in its
  // place.
  const std::optional<std::string> windowsPath = platform::WindowsPath(buffer);
  if (!windowsPath) {
    SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  const std::string& path = *windowsPath;
  if (size == 0 || filename == nullptr) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // A truncated copy returns size itself: a 20-character path with size 10 yields 9 characters, a
  // zero, and 10.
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
  // Any other size, a larger extended structure's included, is refused.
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

void GetLocalTime(LPSYSTEMTIME systemTime) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  ::localtime_r(&now.tv_sec, &local);
  // std::tm counts years from 1900 and months from 0.
  systemTime->wYear = static_cast<WORD>(local.tm_year + 1900);
  systemTime->wMonth = static_cast<WORD>(local.tm_mon + 1);
  systemTime->wDayOfWeek = static_cast<WORD>(local.tm_wday);
  systemTime->wDay = static_cast<WORD>(local.tm_mday);
  systemTime->wHour = static_cast<WORD>(local.tm_hour);
  systemTime->wMinute = static_cast<WORD>(local.tm_min);
  systemTime->wSecond = static_cast<WORD>(local.tm_sec);
  // Nanoseconds to milliseconds: 123456789 becomes 123.
  systemTime->wMilliseconds = static_cast<WORD>(now.tv_nsec / 1000000);
}
