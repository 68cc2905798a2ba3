/*
 * Gives CreateFileA handles Windows share modes and byte-range locks on a Linux host. Each handle
 * is a heap FileHandle, kept under its own address in Handles and guarded by HandlesMutex;
 * HandleDescriptor lets the read and write functions reach its descriptor and access. CreateFileA
 * opens the host path, refuses an open of the same device and inode whose share modes clash with a
 * handle already open, then registers the handle. LockFileEx and UnlockFileEx keep the handle's
 * own list of ranges beside the kernel's open-file-description locks, and CloseHandle removes the
 * entry, closes the descriptor and frees the record.
 */
#include <windows.h>

#include "FileHandles.h"

#include <platform/Paths.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A half-open range from Offset up to, not including, Offset + Length.
struct LockedRange {
  uint64_t Offset;
  uint64_t Length;
  bool Exclusive;
  bool Overlaps(uint64_t offset, uint64_t length) const {
    // Two ranges overlap when each starts before the other ends. (0,10) and (10,5) do not overlap;
    // (0,10) and (9,1) do. RangeArguments keeps both sums within INT64_MAX.
    return offset < Offset + Length && Offset < offset + length;
  }
};

// One handle of CreateFileA: an open file description of its own, so that the
// locks (open-file-description locks) belong to the handle, not the process.
struct FileHandle {
  int Fd;
  DWORD Access;
  DWORD Share;
  // Device and Inode identify the file itself, so share checks meet across different spellings of
  // a path and across hard links.
  dev_t Device;
  ino_t Inode;
  // The ranges this handle holds, each recorded by LockFileEx only after the kernel granted it.
  std::vector<LockedRange> Locks;
};

// Guards Handles and each FileHandle's Locks; Find must only be called while it is held.
std::mutex HandlesMutex;
// Key and value are the same pointer; looking the handle up lets an unknown or closed handle be
// rejected instead of dereferenced.
std::map<HANDLE, FileHandle*> Handles;

FileHandle* Find(HANDLE handle) {
  auto it = Handles.find(handle);
  return it == Handles.end() ? nullptr : it->second;
}

DWORD ErrorFromErrno(int error, const std::filesystem::path& host) {
  switch (error) {
    case ENOENT: {
      std::error_code ec;
      // A missing file in an existing folder gives ERROR_FILE_NOT_FOUND; a missing folder gives
      // ERROR_PATH_NOT_FOUND.
      return std::filesystem::is_directory(host.parent_path(), ec) ? ERROR_FILE_NOT_FOUND
                                                                    : ERROR_PATH_NOT_FOUND;
    }
    case ENOTDIR:
    case ENAMETOOLONG: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_GEN_FAILURE;
  }
}

// Windows refuses an open when either side's share mode excludes the other
// side's access.
bool SharingAllows(const FileHandle& open, DWORD access, DWORD share) {
  if ((access & GENERIC_READ) && !(open.Share & FILE_SHARE_READ)) return false;
  // Example: a handle open for reading with share FILE_SHARE_READ refuses a new open asking for
  // GENERIC_WRITE here.
  if ((access & GENERIC_WRITE) && !(open.Share & FILE_SHARE_WRITE)) return false;
  if ((open.Access & GENERIC_READ) && !(share & FILE_SHARE_READ)) return false;
  if ((open.Access & GENERIC_WRITE) && !(share & FILE_SHARE_WRITE)) return false;
  return true;
}

// F_OFD_SETLKW waits for the range, while F_OFD_SETLK fails at once with EAGAIN or EACCES; type
// F_UNLCK releases the range.
bool SetRange(int fd, short type, uint64_t offset, uint64_t length, bool wait) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(offset);
  lock.l_len = static_cast<off_t>(length);
  int result;
  do result = ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock);
  while (result < 0 && errno == EINTR);
  return result == 0;
}

bool RangeArguments(DWORD reserved, DWORD low, DWORD high, LPOVERLAPPED overlapped,
                    uint64_t& offset, uint64_t& length) {
  // Rejects a nonzero reserved value, a missing OVERLAPPED, a zero length, and any range whose end
  // would pass INT64_MAX, which off_t cannot hold.
  if (reserved != 0 || overlapped == nullptr) return false;
  offset = (static_cast<uint64_t>(overlapped->OffsetHigh) << 32) | overlapped->Offset;
  length = (static_cast<uint64_t>(high) << 32) | low;
  const uint64_t limit = static_cast<uint64_t>(INT64_MAX);
  // Example: offset INT64_MAX - 5 with length 5 passes, but length 6 fails.
  return length != 0 && offset <= limit && length <= limit - offset;
}

}  // namespace

namespace platform {

bool HandleDescriptor(HANDLE handle, int& fd, DWORD& access) {
  std::lock_guard<std::mutex> guard(HandlesMutex);
  const FileHandle* open = Find(handle);
  if (open == nullptr) return false;
  // Both values are copied out while the lock is held, and the caller uses them after the lock is
  // released.
  fd = open->Fd;
  access = open->Access;
  return true;
}

}  // namespace platform

HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                   LPSECURITY_ATTRIBUTES, DWORD creationDisposition, DWORD flagsAndAttributes,
                   HANDLE) {
  // TRUNCATE_EXISTING also needs write access.
  if (fileName == nullptr || *fileName == 0 || creationDisposition < CREATE_NEW ||
      creationDisposition > TRUNCATE_EXISTING ||
      (creationDisposition == TRUNCATE_EXISTING && !(desiredAccess & GENERIC_WRITE))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  // No host path means the name is one Windows forbids.
  const std::optional<std::filesystem::path> hostPath = platform::HostPath(fileName);
  if (!hostPath) {
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  const std::filesystem::path& host = *hostPath;
  // O_CLOEXEC keeps the descriptor out of the programs this process starts; write-through becomes
  // O_DSYNC.
  int flags = O_CLOEXEC;
  if (flagsAndAttributes & FILE_FLAG_WRITE_THROUGH) flags |= O_DSYNC;
  const bool read = desiredAccess & GENERIC_READ, write = desiredAccess & GENERIC_WRITE;
  // A handle without write access still takes exclusive locks on Windows,
  // which needs a descriptor open for writing here; fall back when refused.
  int mode = write ? (read ? O_RDWR : O_WRONLY) : O_RDWR;

  // Stays true unless the O_EXCL create succeeds; it decides both the truncation and
  // ERROR_ALREADY_EXISTS.
  bool existed = true;
  int fd = -1;
  // The create dispositions first try an exclusive create, then a plain open if the file exists;
  // if that open meets ENOENT because the file vanished in between, the loop tries again.
  // OPEN_EXISTING and TRUNCATE_EXISTING open once.
  for (;;) {
    if (creationDisposition == CREATE_NEW || creationDisposition == CREATE_ALWAYS ||
        creationDisposition == OPEN_ALWAYS) {
      fd = ::open(host.c_str(), flags | mode | O_CREAT | O_EXCL, 0644);
      if (fd >= 0) {
        existed = false;
        break;
      }
      // CREATE_NEW stops at an existing file, and EEXIST becomes ERROR_FILE_EXISTS.
      if (errno != EEXIST || creationDisposition == CREATE_NEW) break;
    }
    fd = ::open(host.c_str(), flags | mode);
    if (fd >= 0 || errno != ENOENT || creationDisposition == OPEN_EXISTING ||
        creationDisposition == TRUNCATE_EXISTING)
      break;
  }
  // Only a handle that did not ask for write access falls back to read-only; its exclusive locks
  // then fail with EBADF, which LockFileEx reports as denied access.
  if (fd < 0 && !write && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    mode = O_RDONLY;
    fd = ::open(host.c_str(), flags | mode);
  }
  if (fd < 0) {
    SetLastError(ErrorFromErrno(errno, host));
    return INVALID_HANDLE_VALUE;
  }
  struct stat info {};
  // A folder cannot be opened as a file; the descriptor is closed so that nothing leaks.
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }

  // The share check and the registration happen under one lock, so two opens at the same moment
  // cannot both pass.
  std::lock_guard<std::mutex> guard(HandlesMutex);
  for (const auto& [key, open] : Handles) {
    if (open->Device == info.st_dev && open->Inode == info.st_ino &&
        !SharingAllows(*open, desiredAccess, shareMode)) {
      ::close(fd);
      SetLastError(ERROR_SHARING_VIOLATION);
      return INVALID_HANDLE_VALUE;
    }
  }
  // Truncation comes after the share check, so an open that is refused never empties a file that
  // another handle holds; a newly created file needs none.
  if (existed && (creationDisposition == CREATE_ALWAYS || creationDisposition == TRUNCATE_EXISTING) &&
      ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  auto* handle = new FileHandle{fd, desiredAccess, shareMode, info.st_dev, info.st_ino, {}};
  Handles[handle] = handle;
  // Success still sets the last error: ERROR_ALREADY_EXISTS when CREATE_ALWAYS or OPEN_ALWAYS
  // found the file.
  SetLastError(existed && (creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS)
                   ? ERROR_ALREADY_EXISTS
                   : ERROR_SUCCESS);
  return handle;
}

BOOL LockFileEx(HANDLE file, DWORD flags, DWORD reserved, DWORD numberOfBytesToLockLow,
                DWORD numberOfBytesToLockHigh, LPOVERLAPPED overlapped) {
  int fd;
  uint64_t offset, length;
  const bool exclusive = flags & LOCKFILE_EXCLUSIVE_LOCK;
  {
    // The mutex is released before the possibly waiting fcntl, so other handles can still unlock
    // and close while this one waits.
    std::lock_guard<std::mutex> guard(HandlesMutex);
    FileHandle* handle = Find(file);
    if (handle == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    if (!RangeArguments(reserved, numberOfBytesToLockLow, numberOfBytesToLockHigh, overlapped,
                        offset, length)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // The kernel would merge a second lock of the same description into the
    // first; Windows treats it as a conflict, and waiting on oneself never ends.
    for (const LockedRange& held : handle->Locks) {
      // Example: with a shared lock held on (0,10), another shared lock on (5,10) passes, but an
      // exclusive lock on (5,1) is refused.
      if (held.Overlaps(offset, length) && (exclusive || held.Exclusive)) {
        SetLastError(ERROR_LOCK_VIOLATION);
        return FALSE;
      }
    }
    fd = handle->Fd;
  }
  if (!SetRange(fd, exclusive ? F_WRLCK : F_RDLCK, offset, length,
                !(flags & LOCKFILE_FAIL_IMMEDIATELY))) {
    // EAGAIN and EACCES mean another description holds the range; EBADF means the descriptor was
    // opened read-only.
    SetLastError(errno == EAGAIN || errno == EACCES ? ERROR_LOCK_VIOLATION
                 : errno == EBADF                   ? ERROR_ACCESS_DENIED
                                                    : ERROR_GEN_FAILURE);
    return FALSE;
  }
  std::lock_guard<std::mutex> guard(HandlesMutex);
  FileHandle* handle = Find(file);
  // The handle may have been closed while fcntl waited, so it is looked up again before recording.
  if (handle == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  handle->Locks.push_back({offset, length, exclusive});
  return TRUE;
}

BOOL UnlockFileEx(HANDLE file, DWORD reserved, DWORD numberOfBytesToUnlockLow,
                  DWORD numberOfBytesToUnlockHigh, LPOVERLAPPED overlapped) {
  std::lock_guard<std::mutex> guard(HandlesMutex);
  FileHandle* handle = Find(file);
  if (handle == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  uint64_t offset, length;
  if (!RangeArguments(reserved, numberOfBytesToUnlockLow, numberOfBytesToUnlockHigh, overlapped,
                      offset, length)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Only a range with exactly the same offset and length as a held lock matches, so part of a
  // range cannot be unlocked; of duplicate ranges, the first one is removed.
  auto match = std::find_if(handle->Locks.begin(), handle->Locks.end(), [&](const LockedRange& r) {
    return r.Offset == offset && r.Length == length;
  });
  if (match == handle->Locks.end()) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  handle->Locks.erase(match);
  // Shared locks of this handle may overlap the range; the kernel keeps one
  // lock per byte for the description, so release only the uncovered bytes.
  std::vector<LockedRange> kept;
  for (const LockedRange& r : handle->Locks)
    if (r.Overlaps(offset, length)) kept.push_back(r);
  std::sort(kept.begin(), kept.end(),
            [](const LockedRange& a, const LockedRange& b) { return a.Offset < b.Offset; });
  // Example: unlocking (0,100) while shared locks on (20,10) and (50,20) remain releases 0-20,
  // 30-50 and 70-100.
  uint64_t from = offset;
  const uint64_t end = offset + length;
  bool released = true;
  for (const LockedRange& r : kept) {
    if (r.Offset > from) released &= SetRange(handle->Fd, F_UNLCK, from, r.Offset - from, false);
    from = std::max(from, r.Offset + r.Length);
  }
  if (from < end) released &= SetRange(handle->Fd, F_UNLCK, from, end - from, false);
  // Any failed release gives ERROR_GEN_FAILURE, after the range has already left Locks.
  if (!released) {
    SetLastError(ERROR_GEN_FAILURE);
    return FALSE;
  }
  return TRUE;
}

BOOL CloseHandle(HANDLE object) {
  std::lock_guard<std::mutex> guard(HandlesMutex);
  FileHandle* handle = Find(object);
  if (handle == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The entry is erased before the close, so no other thread can find a record that is being
  // freed; the record is freed even when close fails.
  Handles.erase(object);
  const int result = ::close(handle->Fd);
  delete handle;
  if (result != 0) {
    SetLastError(ERROR_GEN_FAILURE);
    return FALSE;
  }
  return TRUE;
}
