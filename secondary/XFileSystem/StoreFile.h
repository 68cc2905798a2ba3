// Files of the record store: handles that close with their owner, the
// positioned byte access the store's classes share, and the knowledge of
// what has to be flushed to make them durable.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

class StoreFile {
 public:
  StoreFile() = default;
  explicit StoreFile(HANDLE handle) : Handle(handle) {}
  ~StoreFile();
  StoreFile(StoreFile&& other) noexcept;
  StoreFile& operator=(StoreFile&& other) noexcept;
  StoreFile(const StoreFile&) = delete;
  StoreFile& operator=(const StoreFile&) = delete;

  explicit operator bool() const { return Handle != INVALID_HANDLE_VALUE; }

  // The file's length in bytes, -1 when it cannot be found.
  int64_t Length() const;
  // Reads exactly n bytes at offset; false when the offset is negative or the
  // bytes are not all there.
  bool Read(int64_t offset, void* buffer, size_t n) const;
  // Reads at most n bytes at offset and returns how many were there.
  size_t ReadUpTo(int64_t offset, void* buffer, size_t n) const;
  // Writes n bytes at offset; false when they did not all reach the file.
  bool Write(int64_t offset, const void* data, size_t n);
  // Makes what was written since the last flush durable; nothing to do when
  // nothing was. False when the disk did not take it.
  bool Flush();
  // Whether folder/name is this very file: false once the name was removed
  // or another file took it, or when nothing can be opened there.
  bool IsAt(const std::string& folder, const char* name) const;

 private:
  HANDLE Handle = INVALID_HANDLE_VALUE;
  bool Changed = false;
};

// Opens folder/name for reading and writing; when it is missing and create
// is set, creates it empty. created tells which happened. The result is not
// open when neither is possible.
StoreFile OpenStoreFile(const std::string& folder, const char* name, bool create, bool& created);
// Writes the first content of the store file folder/name, open as file. A
// file that cannot take it is closed and removed, so that the next mount
// creates it afresh instead of finding it cut short, and the failure is
// StoreWriteFailed's at line.
void WriteFirstContent(StoreFile& file, const std::string& folder, const char* name, const uint8_t* bytes,
                       size_t n, unsigned long line);

// Little-endian 32-bit words.
int32_t LoadI32(const uint8_t* bytes);
void StoreI32(uint8_t* bytes, int32_t value);

// The store's own failure for a write that did not reach its file: records
// the last-error text and throws the code 22.
[[noreturn]] void StoreWriteFailed(unsigned long line);
