#include "XFunc/ControlAccess.h"

ControlAccess::ControlAccess(const std::string& lockFileName, int index)
    : LockFileName(lockFileName), LockOffset(4 * index), Locked(false), LockHandle(INVALID_HANDLE_VALUE) {}

ControlAccess::~ControlAccess() { Unlock(); }

bool ControlAccess::Lock(uint8_t mode) {
  if (Locked) return true;
  LockHandle = CreateFileA(LockFileName.c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_WRITE_THROUGH, nullptr);
  if (LockHandle == INVALID_HANDLE_VALUE) return false;
  OVERLAPPED overlapped{};
  overlapped.Offset = static_cast<DWORD>(LockOffset);
  const DWORD flags = mode == 1 ? LOCKFILE_EXCLUSIVE_LOCK
                                : LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY;
  if (LockFileEx(LockHandle, flags, 0, 4, 0, &overlapped)) {
    Locked = true;
    return true;
  }
  CloseHandle(LockHandle);
  LockHandle = INVALID_HANDLE_VALUE;
  return false;
}

bool ControlAccess::Unlock() {
  if (!Locked) return true;
  OVERLAPPED overlapped{};
  overlapped.Offset = static_cast<DWORD>(LockOffset);
  const bool released = UnlockFileEx(LockHandle, 0, 4, 0, &overlapped);
  // Closing the handle drops its locks in any case, so nothing is held any
  // more even when the unlock itself failed.
  CloseHandle(LockHandle);
  LockHandle = INVALID_HANDLE_VALUE;
  Locked = false;
  return released;
}
