// Reads, writes, sizes and flushes on the handles of CreateFileA.
#include <windows.h>

#include "FileHandles.h"

#include <platform/FlushObserver.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Set by ObserveFlushes; while the function is empty, FlushFileBuffers tells no one.
std::function<void(HANDLE)> FlushObserver;

// The descriptor of a handle opened with the access asked for.
bool Descriptor(HANDLE handle, DWORD needed, int& fd) {
  DWORD access = 0;
  // Access is tested as a mask, so when needed is GENERIC_READ | GENERIC_WRITE, either right on
  // the handle is enough.
  if (!platform::HandleDescriptor(handle, fd, access)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  if ((access & needed) == 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  return true;
}

// The OVERLAPPED's offset, or -1 for the file pointer.
int64_t OffsetOf(const OVERLAPPED* overlapped) {
  if (overlapped == nullptr) return -1;
  // Example: OffsetHigh 1 and Offset 16 give 4294967312.
  return static_cast<int64_t>((static_cast<uint64_t>(overlapped->OffsetHigh) << 32) | overlapped->Offset);
}

// ENOSPC, EDQUOT and EFBIG all read as a full disk; EBADF, a descriptor not open for writing,
// reads as denied access.
DWORD WriteError(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;
    case EBADF: return ERROR_ACCESS_DENIED;
    default: return ERROR_WRITE_FAULT;
  }
}

// Seconds and nanoseconds since 1970 as 100-nanosecond units since 1601.
FILETIME FileTime(const timespec& time) {
  // The gap between 1601 and 1970 in 100-nanosecond units. Example: tv_sec 1 and tv_nsec 500 give
  // 116444736010000005.
  constexpr int64_t kEpochDifference = 116444736000000000LL;
  const uint64_t units = static_cast<uint64_t>(kEpochDifference + time.tv_sec * 10000000LL + time.tv_nsec / 100);
  return FILETIME{static_cast<DWORD>(units), static_cast<DWORD>(units >> 32)};
}

// The status of an open handle; false with the last error set.
bool StatusOf(HANDLE file, struct stat& info) {
  int fd;
  // Either read or write access is enough to ask for the status.
  if (!Descriptor(file, GENERIC_READ | GENERIC_WRITE, fd)) return false;
  if (::fstat(fd, &info) != 0) {
    SetLastError(ERROR_GEN_FAILURE);
    return false;
  }
  return true;
}

}  // namespace

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD numberOfBytesToRead, LPDWORD numberOfBytesRead,
              LPOVERLAPPED overlapped) {
  // Zeroed first, so that a failure before any read still reports a count of 0.
  if (numberOfBytesRead != nullptr) *numberOfBytesRead = 0;
  int fd;
  if (!Descriptor(file, GENERIC_READ, fd)) return FALSE;
  // With an OVERLAPPED, pread at offset + done leaves the file pointer where it was; without one,
  // read advances it.
  const int64_t offset = OffsetOf(overlapped);
  auto* out = static_cast<char*>(buffer);
  DWORD done = 0;
  while (done < numberOfBytesToRead) {
    const ssize_t got = offset < 0 ? ::read(fd, out + done, numberOfBytesToRead - done)
                                   : ::pread(fd, out + done, numberOfBytesToRead - done, offset + done);
    // A call interrupted by a signal retries the same chunk.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      SetLastError(ERROR_READ_FAULT);
      if (numberOfBytesRead != nullptr) *numberOfBytesRead = done;
      return FALSE;
    }
    // End of file stops the loop and still returns TRUE with a short count, possibly 0, as Windows
    // does.
    if (got == 0) break;
    done += static_cast<DWORD>(got);
  }
  if (numberOfBytesRead != nullptr) *numberOfBytesRead = done;
  return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD numberOfBytesToWrite, LPDWORD numberOfBytesWritten,
               LPOVERLAPPED overlapped) {
  if (numberOfBytesWritten != nullptr) *numberOfBytesWritten = 0;
  int fd;
  if (!Descriptor(file, GENERIC_WRITE, fd)) return FALSE;
  const int64_t offset = OffsetOf(overlapped);
  const auto* in = static_cast<const char*>(buffer);
  DWORD done = 0;
  while (done < numberOfBytesToWrite) {
    const ssize_t put = offset < 0 ? ::write(fd, in + done, numberOfBytesToWrite - done)
                                   : ::pwrite(fd, in + done, numberOfBytesToWrite - done, offset + done);
    if (put < 0 && errno == EINTR) continue;
    // A write that returns 0 would repeat forever, so it is reported as a full disk.
    if (put <= 0) {
      SetLastError(put == 0 ? ERROR_DISK_FULL : WriteError(errno));
      if (numberOfBytesWritten != nullptr) *numberOfBytesWritten = done;
      return FALSE;
    }
    done += static_cast<DWORD>(put);
  }
  if (numberOfBytesWritten != nullptr) *numberOfBytesWritten = done;
  return TRUE;
}

// Asking for the size alone costs noticeably less than a whole fstat, and the
// record store asks at the start of every hold.
BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER fileSize) {
  int fd;
  if (!Descriptor(file, GENERIC_READ | GENERIC_WRITE, fd)) return FALSE;
  struct statx info {};
  // The empty path with AT_EMPTY_PATH makes statx describe the descriptor itself; the mask is
  // checked because the kernel may leave the size unfilled.
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_SIZE, &info) != 0 || !(info.stx_mask & STATX_SIZE)) {
    SetLastError(ERROR_GEN_FAILURE);
    return FALSE;
  }
  fileSize->QuadPart = static_cast<int64_t>(info.stx_size);
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
  int fd;
  if (!Descriptor(file, GENERIC_WRITE, fd)) return FALSE;
  int result;
  // fdatasync writes the data and the metadata needed to read it back, not the timestamps; it is
  // retried when a signal interrupts it.
  do result = ::fdatasync(fd);
  while (result < 0 && errno == EINTR);
  if (result != 0) {
    SetLastError(WriteError(errno));
    return FALSE;
  }
  // The observer runs only after a sync has succeeded, and it receives the handle, not the
  // descriptor.
  if (FlushObserver) FlushObserver(file);
  return TRUE;
}

BOOL GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information) {
  struct stat info {};
  if (!StatusOf(file, info)) return FALSE;
  // The size and inode are split into high and low DWORDs; the device and link count are cut to 32
  // bits. The creation-time slot takes st_ctim, the host's last status change.
  const uint64_t size = static_cast<uint64_t>(info.st_size);
  const uint64_t index = static_cast<uint64_t>(info.st_ino);
  *information = BY_HANDLE_FILE_INFORMATION{
      (info.st_mode & S_IWUSR) == 0 ? static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)
                                    : static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL),
      FileTime(info.st_ctim),
      FileTime(info.st_atim),
      FileTime(info.st_mtim),
      static_cast<DWORD>(info.st_dev),
      static_cast<DWORD>(size >> 32),
      static_cast<DWORD>(size),
      static_cast<DWORD>(info.st_nlink),
      static_cast<DWORD>(index >> 32),
      static_cast<DWORD>(index)};
  return TRUE;
}

namespace platform {

// Replaces any earlier observer; passing an empty function stops notifications.
void ObserveFlushes(std::function<void(HANDLE)> observer) { FlushObserver = std::move(observer); }

}  // namespace platform
