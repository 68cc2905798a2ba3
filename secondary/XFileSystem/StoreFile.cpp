#include "XFileSystem/StoreFile.h"

#include "ErrorLog/ErrorLog.h"

#include <windows.h>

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

bool SeekStoreFile(FILE* file, int64_t offset) {
  if (offset < 0 || fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
  return ftello(file) == offset;
}

int64_t StoreFileLength(FILE* file) {
  if (fseeko(file, 0, SEEK_END) != 0) return -1;
  return ftello(file);
}

bool ReadStoreBytes(FILE* file, void* buffer, size_t n) {
  return n == 0 || std::fread(buffer, 1, n, file) == n;
}

bool WriteStoreBytes(FILE* file, const void* data, size_t n) {
  // Flushing at once makes a full disk or an I/O error show here, at the
  // write it belongs to, instead of at some later seek.
  const bool written = n == 0 || std::fwrite(data, 1, n, file) == n;
  const bool flushed = std::fflush(file) == 0;
  if (written && flushed) return true;
  std::clearerr(file);
  return false;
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
