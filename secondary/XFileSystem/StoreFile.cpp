#include "XFileSystem/StoreFile.h"

#include "ErrorLog/ErrorLog.h"

#include <windows.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

StoreFile OpenStoreFile(const std::string& folder, const char* name, bool& created) {
  const std::string path = folder + "/" + name;
  created = false;
  FILE* file = WinFopen(path.c_str(), "r+b");
  if (file == nullptr) {
    file = WinFopen(path.c_str(), "w+b");
    created = file != nullptr;
  }
  return StoreFile(file);
}

int64_t StoreFileLength(FILE* file) {
  struct stat info {};
  if (::fstat(fileno(file), &info) != 0) return -1;
  return info.st_size;
}

bool ReadStoreBytes(FILE* file, int64_t offset, void* buffer, size_t n) {
  if (offset < 0) return false;
  auto* out = static_cast<char*>(buffer);
  while (n > 0) {
    const ssize_t got = ::pread(fileno(file), out, n, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    out += got;
    offset += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

bool WriteStoreBytes(FILE* file, int64_t offset, const void* data, size_t n) {
  if (offset < 0) return false;
  const auto* in = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t put = ::pwrite(fileno(file), in, n, static_cast<off_t>(offset));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    in += put;
    offset += put;
    n -= static_cast<size_t>(put);
  }
  return true;
}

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
