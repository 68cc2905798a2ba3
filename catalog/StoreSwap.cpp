#include "StoreSwap.h"

#include "OFileSystem/OFileSystem.h"
#include "XFunc/ControlAccess.h"

#include <windows.h>

namespace {

const char* const kFreshSuffix = ".new";
const char* const kOldSuffix = ".old";
const char* const kLockSuffix = "lock";
// The lock waits until another process gives it back.
constexpr uint8_t kWaitForLock = 1;

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// True when nothing is left at path. Mostly nothing is there, which one look
// tells; each look at a missing name lists its folder.
bool RemoveLeftover(const std::string& path) {
  OFileSystem files;
  return !Exists(path) || files.Remove(path) || !Exists(path);
}

bool Rename(const std::string& from, const std::string& to) {
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != FALSE;
}

// With the store folder missing and the old one set aside, a kill fell between
// the two renames: the fresh store beside them was made whole before the first
// one, so it goes in place; without it the old store goes back.
void FinishSwap(const std::string& path) {
  const std::string fresh = path + kFreshSuffix, old = path + kOldSuffix;
  if (!Exists(path) && Exists(old)) Rename(Exists(fresh) ? fresh : old, path);
}

}  // namespace

bool SwapInFreshStore(const std::string& path, const std::function<void(const std::string&)>& build) {
  ControlAccess lock(path + kLockSuffix, 0);
  lock.Lock(kWaitForLock);
  const std::string fresh = path + kFreshSuffix, old = path + kOldSuffix;
  FinishSwap(path);
  if (!RemoveLeftover(fresh) || !RemoveLeftover(old)) return false;
  if (!CreateDirectoryA(fresh.c_str(), nullptr)) return false;
  try {
    build(fresh);
  } catch (...) {
    RemoveLeftover(fresh);
    throw;
  }
  if (Exists(path) && !Rename(path, old)) {
    RemoveLeftover(fresh);
    return false;
  }
  if (!Rename(fresh, path)) {
    Rename(old, path);
    RemoveLeftover(fresh);
    return false;
  }
  // The swap is done; an old store that cannot be removed now goes later.
  RemoveLeftover(old);
  return true;
}

void RecoverStoreSwap(const std::string& path) {
  ControlAccess lock(path + kLockSuffix, 0);
  lock.Lock(kWaitForLock);
  FinishSwap(path);
  RemoveLeftover(path + kFreshSuffix);
  RemoveLeftover(path + kOldSuffix);
}
