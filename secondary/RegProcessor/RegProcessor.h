// Registry keys reached by a path of names, with their values.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The access asked for when a key is opened; each flag is 0 or 1.
struct RegistryAccessRights {
  RegistryAccessRights();
  BYTE KeyAllAccess;
  BYTE KeyCreateLink;
  BYTE KeyCreateSubKey;
  BYTE KeyEnumerateSubKeys;
  BYTE KeyExecute;
  BYTE KeyNotify;
  BYTE KeyQueryValue;
  BYTE KeyRead;
  BYTE KeySetValue;
  BYTE KeyWrite;
};

// The OR of the masks of the set flags; 0 when none is set.
REGSAM GetRegistryAccessMask(const RegistryAccessRights& rights);

// One flag names a value's type.
struct RegistryValueType {
  RegistryValueType();
  BYTE RegBinary;
  BYTE RegDword;
  BYTE RegDwordLittleEndian;
  BYTE RegDwordBigEndian;
  BYTE RegExpandSz;
  BYTE RegLink;
  BYTE RegMultiSz;
  BYTE RegNone;
  BYTE RegResourceList;
  BYTE RegSz;
};

// The type of the first set flag; REG_NONE when none is set.
DWORD GetRegistryValueType(const RegistryValueType& flags);
// Sets the flag of a type from 0 to 8; a higher type sets nothing.
void SetRegistryValueType(RegistryValueType& flags, DWORD type);

// The head record of an open key.
struct RegistryKeyInfo {
  RegistryKeyInfo();
  BYTE Error;
  HKEY Key;
  DWORD NumberOfSubkeys;
  DWORD MaxSubkeyNameLength;  // longest subkey name + 1
  DWORD NumberOfValues;
  DWORD MaxValueNameLength;  // longest value name + 1
  DWORD MaxValueDataLength;  // largest value data + 1
  DWORD SecurityDescriptorSize;
};

// One value: "" names the key's default value; Data holds exactly its bytes.
struct RegistryKeyValue {
  std::string Name;
  std::vector<BYTE> Data;
  RegistryValueType Type;
};

// The wrapper functions; each throws its own constant text on failure, in
// the form "<operation>: <registry function> - Registry error occurred".
// LastRegistryError, called while a failure is handled, gives the code the
// registry returned for the call behind that failure when it was thrown here
// (ERROR_SUCCESS when it came from no registry call, as a bad path or a
// missing value, when it was thrown anywhere else, and outside a handler), so
// that a caller that caught it can tell a registry that failed from a refused
// key. A key that can be neither opened nor created gives 20 with the
// create's code.
LONG LastRegistryError();
RegistryKeyInfo GetRegistryKeyInfo(HKEY key);
// A failed open gives an info with Error 1 and every other field 0.
RegistryKeyInfo OpenRegistryKey(const RegistryKeyInfo& parent, const std::string& name,
                                const RegistryAccessRights& rights);
RegistryKeyInfo CreateRegistryKey(const RegistryKeyInfo& parent, const std::string& name);
void CloseRegistryKey(RegistryKeyInfo& info);
std::vector<std::string> GetRegistrySubkeys(const RegistryKeyInfo& info);
std::vector<RegistryKeyValue> GetRegistryKeyValues(const RegistryKeyInfo& info);
void SetRegistryKeyValue(const RegistryKeyInfo& info, const RegistryKeyValue& value);
void RemoveRegistryValue(const RegistryKeyInfo& info, const std::string& name);
void RemoveRegistrySubkey(const RegistryKeyInfo& info, const std::string& name);

// A key reached by a path: a root's name, then key names. Retrieving it opens
// every key along the path with full access, creating the missing ones, and
// loads the last key's values. The key stays open until Reset or destruction.
class RegistryKey {
 public:
  RegistryKey();
  ~RegistryKey();
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  RegistryKey(RegistryKey&& other) noexcept;
  RegistryKey& operator=(RegistryKey&& other) noexcept;

  void RetriveKey(std::vector<std::string> path);
  // A copy of the data of the first value whose name matches ignoring case.
  std::vector<BYTE> RetriveValue(const std::string& valueName);
  // That value, or null when there is none.
  const RegistryKeyValue* FindValue(const std::string& valueName) const;
  void Reset();

  RegistryKeyInfo Info;
  std::vector<RegistryKeyValue> Values;
  std::vector<RegistryKey> Subkeys;
  std::vector<std::string> Path;
};
