/*
 * Wraps the Win32 registry calls in functions that throw a constant text on failure and record the
 * call's code in the per-thread Latest, which LastRegistryError reads back inside a handler.
 * RegistryKey builds on them: RetriveKey walks a path from a predefined root, opening or creating
 * each key and closing each one it passes, then loads the last key's values, which FindValue and
 * RetriveValue search. The key stays open in Info until Reset, a move assignment or the destructor
 * closes it. Cleanup on failure paths saves and restores Latest, so the failure in flight remains
 * the one reported.
 */
#include "RegProcessor/RegProcessor.h"

#include "ErrorLog/ErrorLog.h"
#include "XFunc/XFunc.h"

#include <exception>
#include <utility>

namespace {

const char* const kSource = "secondary\\RegProcessor\\RegProcessor";

// A predefined root with the name that RetriveKey compares exactly against path[0], and the line
// number that its error-log entries carry.
struct RootKey {
  const char* Name;
  HKEY Handle;
  unsigned long LogLine;
};

const RootKey kRoots[] = {
    {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT, 105},   {"HKEY_CURRENT_USER", HKEY_CURRENT_USER, 140},
    {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE, 175}, {"HKEY_USERS", HKEY_USERS, 210},
    {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG, 245}, {"HKEY_DYN_DATA", HKEY_DYN_DATA, 280},
};

// The latest failure thrown here, with the code of the registry call behind
// it. The code belongs to that one failure: any other failure, thrown later
// or from anywhere else, carries none.
struct Failure {
  std::exception_ptr Thrown;
  LONG Code = ERROR_SUCCESS;
};
// Because Latest is thread_local, a failure thrown on one thread never changes what
// LastRegistryError reports on another.
thread_local Failure Latest;

// Throws the text or number, carrying the code for LastRegistryError.
template <typename Thrown>
[[noreturn]] void Fail(LONG code, Thrown thrown) {
  // The stored exception_ptr is the one rethrown, so the handler's std::current_exception can be
  // matched against Latest.Thrown.
  Latest = {std::make_exception_ptr(thrown), code};
  std::rethrow_exception(Latest.Thrown);
}

// Closes a key on the way out of a failure, which stays the one reported.
void Release(RegistryKeyInfo& info) noexcept {
  if (info.Key == nullptr) return;
  // CloseRegistryKey would replace Latest with its own failure, so the failure already in flight
  // is saved here and put back.
  const Failure reported = Latest;
  try {
    CloseRegistryKey(info);
  } catch (const char*) {
    Latest = reported;
  }
}

}  // namespace

LONG LastRegistryError() {
  const std::exception_ptr handled = std::current_exception();
  // The code is given only when the exception being handled is the very object Fail stored;
  // outside a handler current_exception is null, and the result is ERROR_SUCCESS.
  return handled != nullptr && handled == Latest.Thrown ? Latest.Code : ERROR_SUCCESS;
}

RegistryAccessRights::RegistryAccessRights()
    : KeyAllAccess(0),
      KeyCreateLink(0),
      KeyCreateSubKey(0),
      KeyEnumerateSubKeys(0),
      KeyExecute(0),
      KeyNotify(0),
      KeyQueryValue(0),
      KeyRead(0),
      KeySetValue(0),
      KeyWrite(0) {}

REGSAM GetRegistryAccessMask(const RegistryAccessRights& rights) {
  REGSAM mask = 0;
  // The masks overlap, and OR keeps every set bit, so KeyRead and KeyWrite together give KEY_READ
  // | KEY_WRITE.
  if (rights.KeyAllAccess) mask |= KEY_ALL_ACCESS;
  if (rights.KeyCreateLink) mask |= KEY_CREATE_LINK;
  if (rights.KeyCreateSubKey) mask |= KEY_CREATE_SUB_KEY;
  if (rights.KeyEnumerateSubKeys) mask |= KEY_ENUMERATE_SUB_KEYS;
  if (rights.KeyExecute) mask |= KEY_EXECUTE;
  if (rights.KeyNotify) mask |= KEY_NOTIFY;
  if (rights.KeyQueryValue) mask |= KEY_QUERY_VALUE;
  if (rights.KeyRead) mask |= KEY_READ;
  if (rights.KeySetValue) mask |= KEY_SET_VALUE;
  if (rights.KeyWrite) mask |= KEY_WRITE;
  return mask;
}

RegistryValueType::RegistryValueType()
    : RegBinary(0),
      RegDword(0),
      RegDwordLittleEndian(0),
      RegDwordBigEndian(0),
      RegExpandSz(0),
      RegLink(0),
      RegMultiSz(0),
      RegNone(0),
      RegResourceList(0),
      RegSz(0) {}

DWORD GetRegistryValueType(const RegistryValueType& flags) {
  // Flags are checked in field order, so with RegBinary and RegSz both set the result is
  // REG_BINARY.
  if (flags.RegBinary) return REG_BINARY;
  if (flags.RegDword) return REG_DWORD;
  if (flags.RegDwordLittleEndian) return REG_DWORD_LITTLE_ENDIAN;
  if (flags.RegDwordBigEndian) return REG_DWORD_BIG_ENDIAN;
  if (flags.RegExpandSz) return REG_EXPAND_SZ;
  if (flags.RegLink) return REG_LINK;
  if (flags.RegMultiSz) return REG_MULTI_SZ;
  if (flags.RegNone) return REG_NONE;
  if (flags.RegResourceList) return REG_RESOURCE_LIST;
  if (flags.RegSz) return REG_SZ;
  return REG_NONE;
}

void SetRegistryValueType(RegistryValueType& flags, DWORD type) {
  switch (type) {
    case REG_NONE: flags.RegNone = 1; break;
    case REG_SZ: flags.RegSz = 1; break;
    case REG_EXPAND_SZ: flags.RegExpandSz = 1; break;
    case REG_BINARY: flags.RegBinary = 1; break;
    // REG_DWORD_LITTLE_ENDIAN has the same number as REG_DWORD, so it sets RegDword and never
    // RegDwordLittleEndian.
    case REG_DWORD: flags.RegDword = 1; break;
    case REG_DWORD_BIG_ENDIAN: flags.RegDwordBigEndian = 1; break;
    case REG_LINK: flags.RegLink = 1; break;
    case REG_MULTI_SZ: flags.RegMultiSz = 1; break;
    case REG_RESOURCE_LIST: flags.RegResourceList = 1; break;
    default: break;
  }
}

RegistryKeyInfo::RegistryKeyInfo()
    : Error(0),
      Key(nullptr),
      NumberOfSubkeys(0),
      MaxSubkeyNameLength(0),
      NumberOfValues(0),
      MaxValueNameLength(0),
      MaxValueDataLength(0),
      SecurityDescriptorSize(0) {}

RegistryKeyInfo GetRegistryKeyInfo(HKEY key) {
  RegistryKeyInfo info;
  const LONG rc = RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &info.NumberOfSubkeys, &info.MaxSubkeyNameLength,
                                   nullptr, &info.NumberOfValues, &info.MaxValueNameLength, &info.MaxValueDataLength,
                                   &info.SecurityDescriptorSize, nullptr);
  if (rc != ERROR_SUCCESS) Fail(rc, "GetRegistryKeyInfo: RegQueryInfoKey - Registry error occurred");
  // RegQueryInfoKeyA reports lengths without the terminating NUL; one more makes each length a
  // buffer size for the enumeration calls.
  info.MaxSubkeyNameLength += 1;
  info.MaxValueNameLength += 1;
  info.MaxValueDataLength += 1;
  info.Error = 0;
  info.Key = key;
  return info;
}

RegistryKeyInfo OpenRegistryKey(const RegistryKeyInfo& parent, const std::string& name,
                                const RegistryAccessRights& rights) {
  HKEY key = nullptr;
  // A failed open does not throw and records no code, so RetriveKey can fall back to creating the
  // key.
  if (RegOpenKeyExA(parent.Key, name.c_str(), 0, GetRegistryAccessMask(rights), &key) != ERROR_SUCCESS) {
    RegistryKeyInfo failed;
    failed.Error = 1;
    return failed;
  }
  try {
    return GetRegistryKeyInfo(key);
  } catch (const char*) {
    // The caller never learns this handle, so it is released here.
    RegCloseKey(key);
    throw;
  }
}

RegistryKeyInfo CreateRegistryKey(const RegistryKeyInfo& parent, const std::string& name) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  const LONG rc = RegCreateKeyExA(parent.Key, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                  nullptr, &key, &disposition);
  if (rc != ERROR_SUCCESS) Fail(rc, "CreateRegistryKey: RegCreateKeyEx - Registry error occurred");
  // Commits the parent, with its new subkey, to storage; the result of this call is not checked.
  RegFlushKey(parent.Key);
  try {
    return GetRegistryKeyInfo(key);
  } catch (const char*) {
    RegCloseKey(key);
    throw;
  }
}

void CloseRegistryKey(RegistryKeyInfo& info) {
  const LONG rc = RegCloseKey(info.Key);
  if (rc != ERROR_SUCCESS) Fail(rc, "CloseRegistryKey: RegCloseKey - Registry error occurred");
  // The info is reset only after a successful close; on failure it keeps its handle.
  info = RegistryKeyInfo();
}

std::vector<std::string> GetRegistrySubkeys(const RegistryKeyInfo& info) {
  std::vector<std::string> names;
  std::vector<char> buffer(static_cast<size_t>(info.MaxSubkeyNameLength) + 1);
  for (DWORD index = 0;; ++index) {
    // The size is set again on each pass because RegEnumKeyExA overwrites it with the name's
    // length. Any result other than ERROR_SUCCESS ends the list, including ERROR_NO_MORE_ITEMS
    // after the last subkey.
    DWORD size = info.MaxSubkeyNameLength;
    if (RegEnumKeyExA(info.Key, index, buffer.data(), &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    names.emplace_back(buffer.data());
  }
  return names;
}

std::vector<RegistryKeyValue> GetRegistryKeyValues(const RegistryKeyInfo& info) {
  std::vector<RegistryKeyValue> values;
  std::vector<char> name(static_cast<size_t>(info.MaxValueNameLength) + 1);
  std::vector<BYTE> data(static_cast<size_t>(info.MaxValueDataLength) + 1);
  for (DWORD index = 0;; ++index) {
    DWORD nameSize = info.MaxValueNameLength;
    DWORD dataSize = info.MaxValueDataLength;
    DWORD type = 0;
    if (RegEnumValueA(info.Key, index, name.data(), &nameSize, nullptr, &type, data.data(), &dataSize) !=
        ERROR_SUCCESS)
      break;
    RegistryKeyValue value;
    value.Name = name.data();
    // dataSize holds the number of bytes this value returned, so Data carries none of the buffer's
    // unused space.
    value.Data.assign(data.begin(), data.begin() + dataSize);
    SetRegistryValueType(value.Type, type);
    values.push_back(std::move(value));
  }
  return values;
}

void SetRegistryKeyValue(const RegistryKeyInfo& info, const RegistryKeyValue& value) {
  const std::vector<BYTE> copy = value.Data;
  const LONG rc = RegSetValueExA(info.Key, value.Name.c_str(), 0, GetRegistryValueType(value.Type), copy.data(),
                                 static_cast<DWORD>(copy.size()));
  if (rc != ERROR_SUCCESS) Fail(rc, "SetRegistryKeyValue: RegSetValueEx - Registry error occurred");
  RegFlushKey(info.Key);
}

void RemoveRegistryValue(const RegistryKeyInfo& info, const std::string& name) {
  const LONG rc = RegDeleteValueA(info.Key, name.c_str());
  if (rc != ERROR_SUCCESS) Fail(rc, "RemoveRegistryValue: RegDeleteValue - Registry error occurred");
}

void RemoveRegistrySubkey(const RegistryKeyInfo& info, const std::string& name) {
  // RegDeleteKeyA removes only a key that has no subkeys.
  const LONG rc = RegDeleteKeyA(info.Key, name.c_str());
  if (rc != ERROR_SUCCESS) Fail(rc, "RemoveRegistrySubkey: RegDeleteKey - Registry error occurred");
  RegFlushKey(info.Key);
}

RegistryKey::RegistryKey() = default;

RegistryKey::~RegistryKey() {
  // A key that was never retrieved, or was moved from, has no handle to close.
  if (Info.Key == nullptr) return;
  // A destructor must not throw; a handle the registry no longer knows is
  // already released. It may run on the way out of a failure, which stays
  // the one reported.
  const Failure reported = Latest;
  try {
    Reset();
  } catch (const char*) {
    Latest = reported;
  }
}

RegistryKey::RegistryKey(RegistryKey&& other) noexcept
    : Info(other.Info),
      Values(std::move(other.Values)),
      Subkeys(std::move(other.Subkeys)),
      Path(std::move(other.Path)) {
  // Cleared so that other's destructor does not close the handle this object now owns.
  other.Info = RegistryKeyInfo();
}

RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept {
  // Without this check, Release would close the very handle that is about to be taken over.
  if (this == &other) return *this;
  Release(Info);
  Info = other.Info;
  Values = std::move(other.Values);
  Subkeys = std::move(other.Subkeys);
  Path = std::move(other.Path);
  other.Info = RegistryKeyInfo();
  return *this;
}

void RegistryKey::RetriveKey(std::vector<std::string> path) {
  // The size check comes first, so a path holding only a root name is refused, as an empty one is,
  // with no registry code.
  if (path.size() == 1) Fail(ERROR_SUCCESS, "Can't retrive a root key");
  if (path.empty()) Fail(ERROR_SUCCESS, "Can't retrive a void key");
  Info = RegistryKeyInfo();
  Path.clear();
  Subkeys.clear();
  Values.clear();

  const RootKey* root = nullptr;
  for (const RootKey& candidate : kRoots)
    if (path[0] == candidate.Name) {
      root = &candidate;
      break;
    }
  if (root == nullptr) Fail(ERROR_SUCCESS, "Unknown root key taken");

  RegistryKeyInfo current;
  current.Key = root->Handle;
  RegistryAccessRights rights;
  rights.KeyAllAccess = 1;

  // For the path HKEY_CURRENT_USER, Software, X, the pass with i = 1 opens Software under the
  // root; the pass with i = 2 opens X under Software and closes Software, so only X stays open.
  for (size_t i = 1; i < path.size(); ++i) {
    RegistryKeyInfo next;
    try {
      next = OpenRegistryKey(current, path[i], rights);
      if (next.Error == 1) {
        try {
          next = CreateRegistryKey(current, path[i]);
        } catch (const char* text) {
          Info.Error = 1;
          // The number thrown in place of the text carries the create's code,
          // and so does the 10 of a log that cannot be opened.
          const LONG code = LastRegistryError();
          try {
            AppendErrorLog(ProgramFolder + "errorlog.txt", kSource, root->LogLine, text);
          } catch (int logCode) {
            Fail(code, logCode);
          }
          Fail(code, 20);
        }
      }
      // At i = 1, current is the predefined root, which is never closed.
      if (i > 1) CloseRegistryKey(current);
    } catch (...) {
      // Keys opened along the path would otherwise stay open for good.
      Release(next);
      if (i > 1) Release(current);
      throw;
    }
    // next's handle passes to current; the previous current was closed above unless it was the
    // root.
    current = next;
  }

  Info = current;
  Path = std::move(path);
  // Only the last key's values are loaded; Subkeys stays empty.
  Values = GetRegistryKeyValues(Info);
}

std::vector<BYTE> RegistryKey::RetriveValue(const std::string& valueName) {
  if (const RegistryKeyValue* value = FindValue(valueName)) return value->Data;
  // Fail never returns, so no return statement follows; the code it reports is ERROR_SUCCESS.
  Fail(ERROR_SUCCESS, "\"vector<BYTE> RegistryKey::RetriveValue(string value_name)\" Error occurred");
}

const RegistryKeyValue* RegistryKey::FindValue(const std::string& valueName) const {
  // Both names are compared in their ToUpperCase(eru_string(...)) form, and the first match in
  // Values order wins.
  const std::string wanted = ToUpperCase(eru_string(valueName));
  for (const RegistryKeyValue& value : Values)
    if (ToUpperCase(eru_string(value.Name)) == wanted) return &value;
  return nullptr;
}

void RegistryKey::Reset() {
  // A failed close throws before anything is cleared, leaving Path, Subkeys and Values as they
  // were.
  CloseRegistryKey(Info);
  Path.clear();
  Subkeys.clear();
  Values.clear();
}
