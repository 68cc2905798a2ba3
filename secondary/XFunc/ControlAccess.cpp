#include "XFunc/ControlAccess.h"

namespace {

// The locked range: one word.
constexpr DWORD kLockedBytes = 4;

OVERLAPPED At(int32_t offset) {
  OVERLAPPED overlapped{};
  overlapped.Offset = static_cast<DWORD>(offset);
  return overlapped;
}

}  // namespace

ControlAccess::ControlAccess(const std::string& lockFileName, int index)
    : LockFileName(lockFileName), LockOffset(4 * index), Locked(false), LockHandle(INVALID_HANDLE_VALUE) {}

ControlAccess::~ControlAccess() {
  Unlock();
  CloseLockFile();
}

// The lock file kept open is still the one of that name as long as it has a
// name at all: removing it, or renaming another over it, takes its last one.
bool ControlAccess::FindLockFile() {
  const auto now = std::chrono::steady_clock::now();
  if (LockHandle != INVALID_HANDLE_VALUE) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileInformationByHandle(LockHandle, &information) && information.nNumberOfLinks > 0) return true;
    CloseLockFile();
  } else if (Looked && now - LastLook < kLookAgain) {
    return false;
  }
  Looked = true;
  LastLook = now;
  LockHandle = CreateFileA(LockFileName.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_WRITE_THROUGH, nullptr);
  return LockHandle != INVALID_HANDLE_VALUE;
}

void ControlAccess::CloseLockFile() {
  if (LockHandle == INVALID_HANDLE_VALUE) return;
  CloseHandle(LockHandle);
  LockHandle = INVALID_HANDLE_VALUE;
}

bool ControlAccess::Lock(uint8_t mode) {
  if (Locked) return true;
  if (!FindLockFile()) return false;
  OVERLAPPED overlapped = At(LockOffset);
  const DWORD flags = mode == 1 ? LOCKFILE_EXCLUSIVE_LOCK
                                : LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY;
  Locked = LockFileEx(LockHandle, flags, 0, kLockedBytes, 0, &overlapped);
  return Locked;
}

bool ControlAccess::Unlock() {
  if (!Locked) return true;
  OVERLAPPED overlapped = At(LockOffset);
  const bool released = UnlockFileEx(LockHandle, 0, kLockedBytes, 0, &overlapped);
  Locked = false;
  // Closing the handle drops its locks in any case, so nothing is held any
  // more even when the unlock itself failed.
  if (!released) CloseLockFile();
  return released;
}
