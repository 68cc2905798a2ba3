// Files of the record store: open streams that close with their owner, and
// the positioned byte access the store's classes share.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

struct StoreFileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
using StoreFile = std::unique_ptr<FILE, StoreFileCloser>;

// Opens folder/name for reading and writing, creating it empty when missing;
// null when neither is possible. created tells which happened.
StoreFile OpenStoreFile(const std::string& folder, const char* name, bool& created);

// Every access is one positioned system call on the stream's descriptor, so
// nothing waits in a stream buffer and a write that fails shows at once.

// The file's length in bytes, -1 when it cannot be found.
int64_t StoreFileLength(FILE* file);
// Reads exactly n bytes at offset; false when the offset is negative or the
// bytes are not all there.
bool ReadStoreBytes(FILE* file, int64_t offset, void* buffer, size_t n);
// Writes n bytes at offset; false when they did not all reach the file.
bool WriteStoreBytes(FILE* file, int64_t offset, const void* data, size_t n);

// Little-endian 32-bit words.
int32_t LoadI32(const uint8_t* bytes);
void StoreI32(uint8_t* bytes, int32_t value);

// The store's own failure for a write that did not reach its file: records
// the last-error text and throws the code 22.
[[noreturn]] void StoreWriteFailed(unsigned long line);
