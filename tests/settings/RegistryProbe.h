// Plants and inspects registry values through the Win32 calls themselves, so
// that the settings are checked against what the registry really holds.
#pragma once

#include <windows.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace probe {

struct Stored {
  DWORD Type;
  std::string Bytes;
  bool operator==(const Stored&) const = default;
};

// key is a path of names below root, separated by backslashes.
void CreateKey(HKEY root, const std::string& key);
void Plant(HKEY root, const std::string& key, const std::string& name, DWORD type, const std::string& bytes);
void PlantDword(HKEY root, const std::string& key, const std::string& name, DWORD number);
void Remove(HKEY root, const std::string& key, const std::string& name);
// Plants the value, or removes it when there is none.
void Put(HKEY root, const std::string& key, const std::string& name, const std::optional<Stored>& stored);
std::optional<Stored> Query(HKEY root, const std::string& key, const std::string& name);
bool KeyExists(HKEY root, const std::string& key);
std::vector<std::string> Subkeys(HKEY root, const std::string& key);
DWORD ValueCount(HKEY root, const std::string& key);
// The names of the key's values in the order the registry lists them.
std::vector<std::string> ValueNames(HKEY root, const std::string& key);

// The four bytes of a number, least significant first.
std::string DwordBytes(DWORD number);
Stored Dword(DWORD number);
Stored Sz(const std::string& bytes);

}  // namespace probe

namespace probe {
void PrintTo(const Stored& stored, std::ostream* out);
}
