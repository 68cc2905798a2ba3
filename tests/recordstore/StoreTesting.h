// Shared pieces of the record store tests: a store folder in a test machine,
// little-endian byte builders and the integer codes the store throws.
#pragma once

#include "support/TestMachine.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace velmora::test {

// A test machine with an empty folder "history" in its program folder.
struct StoreFolder {
  StoreFolder() { std::filesystem::create_directories(Host()); }
  std::filesystem::path Host() const { return Machine.Program / "history"; }
  std::string Win() const { return Machine.ProgramWinPath() + "history"; }
  std::filesystem::path LockFile() const { return Machine.Program / "historylock"; }
  std::string File(const char* name) const { return ReadHostFile(Host() / name); }
  void Put(const char* name, const std::string& bytes) const { WriteHostFile(Host() / name, bytes); }
  TestMachine Machine;
};

inline std::string Le32(int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
          static_cast<char>(v >> 24)};
}

inline std::string Words(std::initializer_list<int32_t> words) {
  std::string bytes;
  for (int32_t w : words) bytes += Le32(w);
  return bytes;
}

// A 20-byte cluster header; the padding is written as zeros.
inline std::string Header(int32_t used, uint8_t sizeClass, int32_t previous, int32_t next,
                          int32_t length) {
  return Le32(used) + std::string(1, static_cast<char>(sizeClass)) + std::string(3, '\0') +
         Le32(previous) + Le32(next) + Le32(length);
}

// The integer the body throws; -1 when it throws nothing.
inline int ThrownCode(const std::function<void()>& body) {
  try {
    body();
  } catch (int code) {
    return code;
  }
  return -1;
}

// Deterministic filler bytes.
inline std::string Pattern(size_t n, unsigned seed) {
  std::string bytes(n, '\0');
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 31 + seed * 7 + 3) & 0xFF);
  return bytes;
}

}  // namespace velmora::test
