// A lock between processes: an exclusive lock on 4 bytes of a lock file.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <string>

class ControlAccess {
 public:
  // The locked range is the 4 bytes at 4 × index in the lock file.
  ControlAccess(const std::string& lockFileName, int index);
  // Releases a lock still held and closes the lock file.
  ~ControlAccess();
  ControlAccess(const ControlAccess&) = delete;
  ControlAccess& operator=(const ControlAccess&) = delete;

  // Mode 1 waits until the lock is free; any other mode fails at once when
  // it is taken. False also when the lock file is missing.
  bool Lock(uint8_t mode);
  // True when nothing was locked or the lock was released.
  bool Unlock();

  std::string LockFileName;
  int32_t LockOffset;
  bool Locked;
  // The lock file, found by its name once and kept open while it stays in
  // place; INVALID_HANDLE_VALUE while there is none.
  HANDLE LockHandle;

 private:
  // A lock file that was missing is looked for again after this long, so
  // that a lock taken record by record costs no search of the folder.
  static constexpr std::chrono::seconds kLookAgain{1};

  bool FindLockFile();
  void CloseLockFile();

  bool Looked = false;
  std::chrono::steady_clock::time_point LastLook;
};
