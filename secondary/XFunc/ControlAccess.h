// A lock between processes: an exclusive lock on 4 bytes of a lock file.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

class ControlAccess {
 public:
  // The locked range is the 4 bytes at 4 × index in the lock file.
  ControlAccess(const std::string& lockFileName, int index);
  // Releases a lock still held.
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
  HANDLE LockHandle;
};
