/*
 * Wraps a Windows file handle that one StoreFile owns: moving passes the handle on and leaves the
 * source closed, and destruction closes it. Every read and write names its offset through an
 * OVERLAPPED, so none depends on a shared file pointer, and large transfers are split into pieces.
 * Writes mark the file changed, so that Flush calls FlushFileBuffers only when something was
 * written. OpenStoreFile, WriteFirstContent and the little-endian helpers serve the store's other
 * classes.
 */
#include "XFileSystem/StoreFile.h"

#include "ErrorLog/ErrorLog.h"

#include <utility>

namespace {

std::string PathOf(const std::string& folder, const char* name) { return folder + "/" + name; }

// Splits the 64-bit offset into its two DWORD halves: 0x100000010 gives Offset 0x10 and OffsetHigh
// 1.
OVERLAPPED At(int64_t offset) {
  OVERLAPPED overlapped{};
  overlapped.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset));
  overlapped.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
  return overlapped;
}

// One call moves at most this much, so that a count always fits a DWORD.
constexpr size_t kLargestPiece = 1u << 30;

}  // namespace

StoreFile::~StoreFile() {
  if (Handle != INVALID_HANDLE_VALUE) CloseHandle(Handle);
}

StoreFile::StoreFile(StoreFile&& other) noexcept
    : Handle(std::exchange(other.Handle, INVALID_HANDLE_VALUE)), Changed(std::exchange(other.Changed, false)) {}

StoreFile& StoreFile::operator=(StoreFile&& other) noexcept {
  if (this != &other) {
    if (Handle != INVALID_HANDLE_VALUE) CloseHandle(Handle);
    Handle = std::exchange(other.Handle, INVALID_HANDLE_VALUE);
    Changed = std::exchange(other.Changed, false);
  }
  return *this;
}

int64_t StoreFile::Length() const {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(Handle, &size)) return -1;
  return size.QuadPart;
}

size_t StoreFile::ReadUpTo(int64_t offset, void* buffer, size_t n) const {
  if (offset < 0) return 0;
  auto* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < n) {
    const DWORD piece = static_cast<DWORD>(std::min(n - done, kLargestPiece));
    OVERLAPPED at = At(offset + static_cast<int64_t>(done));
    DWORD got = 0;
    // A failed read, or one returning zero bytes as at the end of the file, ends the loop, and the
    // count read so far is returned.
    if (!ReadFile(Handle, out + done, piece, &got, &at) || got == 0) break;
    done += got;
  }
  return done;
}

bool StoreFile::Read(int64_t offset, void* buffer, size_t n) const {
  return offset >= 0 && ReadUpTo(offset, buffer, n) == n;
}

bool StoreFile::Write(int64_t offset, const void* data, size_t n) {
  if (offset < 0) return false;
  const auto* in = static_cast<const char*>(data);
  // Set before writing, so that even a write that stops partway is flushed later.
  Changed = true;
  for (size_t done = 0; done < n;) {
    const DWORD piece = static_cast<DWORD>(std::min(n - done, kLargestPiece));
    OVERLAPPED at = At(offset + static_cast<int64_t>(done));
    DWORD put = 0;
    if (!WriteFile(Handle, in + done, piece, &put, &at)) return false;
    done += put;
  }
  return true;
}

bool StoreFile::Flush() {
  if (!Changed) return true;
  if (!FlushFileBuffers(Handle)) return false;
  // Cleared only on success, so a failed flush is tried again on the next call.
  Changed = false;
  return true;
}

bool StoreFile::IsAt(const std::string& folder, const char* name) const {
  bool created;
  // Opened without create, so a removed name yields an invalid handle and false rather than a new
  // empty file.
  const StoreFile named = OpenStoreFile(folder, name, false, created);
  BY_HANDLE_FILE_INFORMATION mine{}, there{};
  // On Windows the volume serial number and the 64-bit file index together identify a file,
  // whatever path reached it.
  return named && GetFileInformationByHandle(Handle, &mine) && GetFileInformationByHandle(named.Handle, &there) &&
         mine.dwVolumeSerialNumber == there.dwVolumeSerialNumber && mine.nFileIndexHigh == there.nFileIndexHigh &&
         mine.nFileIndexLow == there.nFileIndexLow;
}

StoreFile OpenStoreFile(const std::string& folder, const char* name, bool create, bool& created) {
  const std::string path = PathOf(folder, name);
  StoreFile file(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, create ? OPEN_ALWAYS : OPEN_EXISTING, 0, nullptr));
  // With OPEN_ALWAYS, Windows sets ERROR_ALREADY_EXISTS when the file was already there, so
  // created is true only for a newly made file.
  created = file && create && GetLastError() != ERROR_ALREADY_EXISTS;
  return file;
}

void WriteFirstContent(StoreFile& file, const std::string& folder, const char* name, const uint8_t* bytes,
                       size_t n, unsigned long line) {
  if (file.Write(0, bytes, n)) return;
  // The handle is closed before the deletion because it was opened without FILE_SHARE_DELETE, and
  // DeleteFileA fails while such a handle is open.
  file = StoreFile();
  DeleteFileA(PathOf(folder, name).c_str());
  StoreWriteFailed(line);
}

// Example: bytes 01 02 00 00 give 513, and FF FF FF FF give -1.
int32_t LoadI32(const uint8_t* bytes) {
  return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                              static_cast<uint32_t>(bytes[2]) << 16 |
                              static_cast<uint32_t>(bytes[3]) << 24);
}

void StoreI32(uint8_t* bytes, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  bytes[0] = static_cast<uint8_t>(v);
  bytes[1] = static_cast<uint8_t>(v >> 8);
  bytes[2] = static_cast<uint8_t>(v >> 16);
  bytes[3] = static_cast<uint8_t>(v >> 24);
}

void StoreWriteFailed(unsigned long line) {
  SetLastErrorText("Ошибка записи в файловую систему", "secondary\\XFileSystem\\XFileSystem", line);
  throw 22;
}
