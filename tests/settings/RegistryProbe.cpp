/*
 * Wraps the Win32 registry calls that the settings tests use to plant, remove and inspect values.
 * Each helper opens its own handle and closes it before returning. The writers create missing keys
 * and report failures through gtest assertions. The readers open with KEY_READ and treat a key
 * that cannot be opened as empty: no value, no subkeys, a count of zero.
 */
#include "RegistryProbe.h"

#include <gtest/gtest.h>

namespace probe {
namespace {

// Returns null for any failure to open, not only for a missing key.
HKEY Open(HKEY root, const std::string& key) {
  HKEY handle = nullptr;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return nullptr;
  return handle;
}

}  // namespace

void CreateKey(HKEY root, const std::string& key) {
  HKEY handle = nullptr;
  // A failing ASSERT_EQ returns from this void function at once, before the handle is closed.
  ASSERT_EQ(RegCreateKeyExA(root, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                            &handle, nullptr),
            ERROR_SUCCESS)
      << key;
  RegCloseKey(handle);
}

void Plant(HKEY root, const std::string& key, const std::string& name, DWORD type, const std::string& bytes) {
  HKEY handle = nullptr;
  ASSERT_EQ(RegCreateKeyExA(root, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                            &handle, nullptr),
            ERROR_SUCCESS)
      << key;
  // EXPECT rather than ASSERT, so the handle is still closed when the write fails.
  EXPECT_EQ(RegSetValueExA(handle, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                           static_cast<DWORD>(bytes.size())),
            ERROR_SUCCESS)
      << key << " " << name;
  RegCloseKey(handle);
}

void PlantDword(HKEY root, const std::string& key, const std::string& name, DWORD number) {
  Plant(root, key, name, REG_DWORD, DwordBytes(number));
}

void Remove(HKEY root, const std::string& key, const std::string& name) {
  HKEY handle = nullptr;
  // A key that cannot be opened is skipped silently, and the delete's result is ignored, so
  // removing a value that is absent does nothing.
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_ALL_ACCESS, &handle) != ERROR_SUCCESS) return;
  RegDeleteValueA(handle, name.c_str());
  RegCloseKey(handle);
}

void Put(HKEY root, const std::string& key, const std::string& name, const std::optional<Stored>& stored) {
  if (stored)
    Plant(root, key, name, stored->Type, stored->Bytes);
  else
    Remove(root, key, name);
}

std::optional<Stored> Query(HKEY root, const std::string& key, const std::string& name) {
  HKEY handle = Open(root, key);
  if (handle == nullptr) return std::nullopt;
  DWORD type = 0;
  DWORD size = 0;
  std::optional<Stored> result;
  // The first call passes no buffer and only learns the type and size; both calls must succeed,
  // otherwise the result is nullopt.
  if (RegQueryValueExA(handle, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    std::string bytes(size, '\0');
    DWORD got = size;
    if (RegQueryValueExA(handle, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(bytes.data()), &got) ==
        ERROR_SUCCESS)
      result = Stored{type, bytes.substr(0, got)};
  }
  RegCloseKey(handle);
  return result;
}

bool KeyExists(HKEY root, const std::string& key) {
  HKEY handle = Open(root, key);
  if (handle == nullptr) return false;
  RegCloseKey(handle);
  return true;
}

std::vector<std::string> Subkeys(HKEY root, const std::string& key) {
  std::vector<std::string> names;
  HKEY handle = Open(root, key);
  if (handle == nullptr) return names;
  // Stops at the first failing index: the end of the list, or also a name that does not fit the
  // 512-byte buffer.
  for (DWORD index = 0;; ++index) {
    char name[512];
    DWORD size = sizeof name;
    if (RegEnumKeyExA(handle, index, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, size);
  }
  RegCloseKey(handle);
  return names;
}

DWORD ValueCount(HKEY root, const std::string& key) {
  HKEY handle = Open(root, key);
  if (handle == nullptr) return 0;
  DWORD values = 0;
  // The call's result is ignored, so a failure leaves the count at 0.
  RegQueryInfoKeyA(handle, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                   nullptr, nullptr);
  RegCloseKey(handle);
  return values;
}

std::vector<std::string> ValueNames(HKEY root, const std::string& key) {
  std::vector<std::string> names;
  HKEY handle = Open(root, key);
  if (handle == nullptr) return names;
  for (DWORD index = 0;; ++index) {
    char name[512];
    DWORD size = sizeof name;
    if (RegEnumValueA(handle, index, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, size);
  }
  RegCloseKey(handle);
  return names;
}

std::string DwordBytes(DWORD number) {
  // Keeps the low byte of each shift; for example, 0x01020304 gives the bytes 04 03 02 01.
  return std::string{static_cast<char>(number), static_cast<char>(number >> 8), static_cast<char>(number >> 16),
                     static_cast<char>(number >> 24)};
}

Stored Dword(DWORD number) { return Stored{REG_DWORD, DwordBytes(number)}; }

Stored Sz(const std::string& bytes) { return Stored{REG_SZ, bytes}; }

}  // namespace probe

namespace probe {

void PrintTo(const Stored& stored, std::ostream* out) {
  *out << "type " << stored.Type << ", bytes";
  // Prints each byte in hex and switches back to decimal after it, so later output on the stream
  // is unaffected.
  for (unsigned char c : stored.Bytes) *out << ' ' << std::hex << static_cast<int>(c) << std::dec;
}

}  // namespace probe
