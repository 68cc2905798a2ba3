// Ending this process, its access token with the shutdown privilege, and the
// restart of the machine, which is recorded in the machine folder.
#include <windows.h>

#include <platform/Machine.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

// The shutdown privilege's id, as Windows numbers it.
constexpr DWORD kShutdownPrivilege = 19;

HANDLE const kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));

// The process's one token: whether its shutdown privilege is enabled, and
// each opened handle of it with the access it was opened for. Handles live as
// long as the process, as the token does.
std::mutex TokenMutex;
bool ShutdownEnabled = false;
std::deque<DWORD> TokenHandles;

// With TokenMutex held.
std::optional<DWORD> AccessOf(HANDLE token) {
  for (DWORD& access : TokenHandles)
    if (static_cast<HANDLE>(&access) == token) return access;
  return std::nullopt;
}

bool IsShutdown(const LUID& luid) { return luid.LowPart == kShutdownPrivilege && luid.HighPart == 0; }

DWORD PrivilegesSize(DWORD count) {
  return static_cast<DWORD>(offsetof(TOKEN_PRIVILEGES, Privileges) + count * sizeof(LUID_AND_ATTRIBUTES));
}

// The local date as the error log writes it: "Wed Dec 16 10:31:35 2026".
std::string DateNow() {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[64];
  std::snprintf(date, sizeof date, "%s %s %02d %02d:%02d:%02d %4d", kDays[local.tm_wday], kMonths[local.tm_mon],
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, local.tm_year + 1900);
  return date;
}

std::string ActionOf(UINT flags) {
  std::string action = (flags & EWX_POWEROFF)   ? "power off"
                       : (flags & EWX_REBOOT)   ? "reboot"
                       : (flags & EWX_SHUTDOWN) ? "shutdown"
                                                : "logoff";
  if (flags & EWX_FORCE) action += " forced";
  return action;
}

// Appends the line in one write, so that lines of several processes never
// mix, and makes it durable before the caller goes.
bool Record(const std::string& line) {
  if (!platform::EnsureMachine()) return false;
  const std::string path = (platform::MachineFolder() / "restarts.log").string();
  const int file = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (file < 0) return false;
  ssize_t written;
  do written = ::write(file, line.data(), line.size());
  while (written < 0 && errno == EINTR);
  const bool kept = written == static_cast<ssize_t>(line.size()) && ::fsync(file) == 0;
  return ::close(file) == 0 && kept;
}

}  // namespace

void ExitProcess(UINT exitCode) { std::_Exit(static_cast<int>(exitCode)); }

HANDLE GetCurrentProcess() { return kCurrentProcess; }

BOOL OpenProcessToken(HANDLE process, DWORD desiredAccess, PHANDLE token) {
  if (process != kCurrentProcess) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> guard(TokenMutex);
  *token = &TokenHandles.emplace_back(desiredAccess);
  return TRUE;
}

BOOL LookupPrivilegeValueA(LPCSTR systemName, LPCSTR name, PLUID luid) {
  if (systemName != nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (name == nullptr || std::strcmp(name, SE_SHUTDOWN_NAME) != 0) {
    SetLastError(ERROR_NO_SUCH_PRIVILEGE);
    return FALSE;
  }
  luid->LowPart = kShutdownPrivilege;
  luid->HighPart = 0;
  return TRUE;
}

BOOL AdjustTokenPrivileges(HANDLE token, BOOL disableAll, PTOKEN_PRIVILEGES newState, DWORD bufferLength,
                           PTOKEN_PRIVILEGES previousState, PDWORD returnLength) {
  std::lock_guard<std::mutex> guard(TokenMutex);
  const std::optional<DWORD> access = AccessOf(token);
  if (!access) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!(*access & TOKEN_ADJUST_PRIVILEGES) || (previousState != nullptr && !(*access & TOKEN_QUERY))) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (!disableAll && newState == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The token holds one privilege: the state asked for it, and whether some
  // other privilege was asked for, which the token does not hold.
  const bool before = ShutdownEnabled;
  bool after = before;
  bool unheld = false;
  if (disableAll) {
    after = false;
  } else {
    for (DWORD i = 0; i < newState->PrivilegeCount; ++i) {
      const LUID_AND_ATTRIBUTES& privilege = newState->Privileges[i];
      if (IsShutdown(privilege.Luid)) after = (privilege.Attributes & SE_PRIVILEGE_ENABLED) != 0;
      else unheld = true;
    }
  }
  // The previous state lists the privileges that change.
  if (previousState != nullptr) {
    const DWORD changed = after != before ? 1 : 0;
    if (returnLength != nullptr) *returnLength = PrivilegesSize(changed);
    if (bufferLength < PrivilegesSize(changed)) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    previousState->PrivilegeCount = changed;
    if (changed) previousState->Privileges[0] = {{kShutdownPrivilege, 0}, before ? DWORD{SE_PRIVILEGE_ENABLED} : 0};
  }
  ShutdownEnabled = after;
  // As on Windows, asking for a privilege the token lacks still succeeds.
  SetLastError(unheld ? ERROR_NOT_ALL_ASSIGNED : ERROR_SUCCESS);
  return TRUE;
}

BOOL ExitWindowsEx(UINT flags, DWORD) {
  bool enabled;
  {
    std::lock_guard<std::mutex> guard(TokenMutex);
    enabled = ShutdownEnabled;
  }
  if (!enabled) {
    SetLastError(ERROR_PRIVILEGE_NOT_HELD);
    return FALSE;
  }
  if (!Record(DateNow() + " " + ActionOf(flags) + "\n")) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  std::_Exit(0);
}
