// The Win32 registry functions over the machine's store.
#include "RegistryStore.h"

#include <platform/Paths.h>

#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using platform::registry::OpenKey;
using platform::registry::ReadOf;
using platform::registry::Row;
using platform::registry::Statement;
using platform::registry::Store;
using platform::registry::TheStore;

namespace {

// Limits in bytes: SplitPath applies the first to each name of a path, CheckValueName applies the
// second to a whole value name; a name exactly at the limit passes.
const size_t kMaxKeyNameLength = 255;
const size_t kMaxValueNameLength = 16383;
// What RegQueryInfoKeyA reports; the store keeps no security descriptors.
const DWORD kSecurityDescriptorSize = 144;

// Generic access bits; Granted replaces them with the key rights they stand for, so no handle ever
// stores them.
const REGSAM kGenericRead = 0x80000000u;
const REGSAM kGenericWrite = 0x40000000u;
const REGSAM kGenericExecute = 0x20000000u;
const REGSAM kGenericAll = 0x10000000u;

// Rights that let a handle change a key or what lies below it.
const REGSAM kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC | WRITE_OWNER;

// The specific rights that generic ones stand for.
REGSAM Granted(REGSAM desired) {
  // Example: desired = kGenericRead | KEY_SET_VALUE gives KEY_SET_VALUE | KEY_READ, so later tests
  // such as Key.Access & KEY_QUERY_VALUE see specific rights only.
  REGSAM access = desired & ~(kGenericRead | kGenericWrite | kGenericExecute | kGenericAll);
  if (desired & kGenericRead) access |= KEY_READ;
  if (desired & kGenericWrite) access |= KEY_WRITE;
  if (desired & kGenericExecute) access |= KEY_EXECUTE;
  if (desired & kGenericAll) access |= KEY_ALL_ACCESS;
  return access;
}

void BindBytes(sqlite3_stmt* stmt, int index, std::string_view bytes) {
  // SQLite binds a null pointer as NULL rather than as an empty blob, so an empty view is bound
  // from "" and still matches stored empty names and data; SQLITE_TRANSIENT makes SQLite copy the
  // bytes, so a temporary such as a FoldName result may be passed.
  sqlite3_bind_blob(stmt, index, bytes.empty() ? "" : bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

// A read keyed by the id alone; ByName and ItemAt add the second part.
ReadOf ById(int64_t id) {
  ReadOf read;
  read.Id = id;
  return read;
}

// A name below a key, as the store compares names.
ReadOf ByName(int64_t id, std::string_view name) {
  ReadOf read = ById(id);
  read.Kind = ReadOf::Second::Bytes;
  read.Bytes = platform::FoldName(name);
  return read;
}

// The names of a subkey path; a trailing backslash is allowed, an empty name
// elsewhere or one longer than Windows allows is not.
LONG SplitPath(LPCSTR subKey, std::vector<std::string_view>& names) {
  // Example: "Software\\App\\" gives {"Software", "App"}, since the trailing cut leaves rest empty
  // and ends the loop; "A\\\\B" or a leading backslash gives an empty name and fails. A null or
  // empty path gives no names, meaning the handle's own key. The views point into subKey, so it
  // must outlive names.
  names.clear();
  if (subKey == nullptr || *subKey == 0) return ERROR_SUCCESS;
  std::string_view rest(subKey);
  while (!rest.empty()) {
    const size_t cut = rest.find('\\');
    const std::string_view name = rest.substr(0, cut);
    if (name.empty() || name.size() > kMaxKeyNameLength) return ERROR_INVALID_PARAMETER;
    names.push_back(name);
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  return ERROR_SUCCESS;
}

LONG CheckValueName(LPCSTR name) {
  // A null name passes: it stands for the default value, as ValueName makes clear.
  return name != nullptr && std::strlen(name) > kMaxValueNameLength ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
}

// The default value's empty name and empty data come from SQLite as null
// pointers, which memcpy must not be given.
void CopyBytes(std::string_view bytes, void* to) {
  if (!bytes.empty()) std::memcpy(to, bytes.data(), bytes.size());
}

void CopyName(std::string_view name, LPSTR to) {
  // Writes name.size() + 1 chars; each caller first checks that the buffer holds that many.
  CopyBytes(name, to);
  to[name.size()] = 0;
}

// Null and "" both become the empty name of the default value.
std::string_view ValueName(LPCSTR name) { return name == nullptr ? std::string_view() : std::string_view(name); }

// Takes the store's lock and finds the key behind a handle, connected.
class Call {
 public:
  // S is declared before Guard, so the store is bound before its lock is taken, and Sync runs
  // under the lock. Finish in the destructor body also runs with the lock held, since Guard is
  // destroyed only after the body.
  Call() : S(TheStore()), Guard(S.Lock) { S.Sync(); }
  ~Call() { S.Finish(); }

  LONG Enter(HKEY handle) {
    // Key is filled from the handle before Connect, and each caller goes on only when both
    // succeed.
    if (!S.Resolve(handle, Key)) return ERROR_INVALID_HANDLE;
    return S.Connect();
  }

  // Enter for a call that only reads, for a handle that must hold the right.
  LONG EnterToRead(HKEY handle, REGSAM right) {
    const LONG rc = Enter(handle);
    if (rc != ERROR_SUCCESS) return rc;
    // Any one bit of right suffices.
    return (Key.Access & right) != 0 ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
  }

  // ERROR_KEY_DELETED once the key is gone (deleted by any process).
  LONG Alive(int64_t id) { return id <= platform::registry::kRootCount ? ERROR_SUCCESS : Exists(id); }

  // Alive, by a look at the database (from memory unless source says
  // otherwise).
  LONG Exists(int64_t id, Store::Source source = Store::Source::Remembered) {
    const Row* row = nullptr;
    // An empty KeyAlive row means no key has this id any more; a read error passes through
    // unchanged.
    const LONG rc = S.Read(S.KeyAlive, ById(id), row, source);
    if (rc != ERROR_SUCCESS) return rc;
    return row->empty() ? ERROR_KEY_DELETED : ERROR_SUCCESS;
  }

  // The id of a subkey, 0 when it is missing.
  LONG Find(int64_t parent, std::string_view name, int64_t& id) {
    const Row* row = nullptr;
    const LONG rc = S.Read(S.FindKey, ByName(parent, name), row);
    // id is 0 both for a missing subkey and on an error, so callers test rc before id.
    id = rc == ERROR_SUCCESS && !row->empty() ? (*row)[0].Number : 0;
    return rc;
  }

  // Like Find, below a key that may have been deleted meanwhile.
  LONG FindChecked(int64_t parent, std::string_view name, int64_t& id) {
    const Row* row = nullptr;
    const LONG rc = Read(S.FindSubkey, ByName(parent, name), row);
    // Call::Read turns a missing parent into ERROR_KEY_DELETED; RegOpenKeyExA treats a 0 in column
    // 1 as a missing subkey.
    id = rc == ERROR_SUCCESS ? (*row)[1].Number : 0;
    return rc;
  }

  // The row of a statement whose first column is the key's own id: no row
  // means the key is gone.
  LONG Read(Statement& statement, ReadOf read, const Row*& row) {
    const LONG rc = S.Read(statement, std::move(read), row);
    if (rc != ERROR_SUCCESS) return rc;
    return row->empty() ? ERROR_KEY_DELETED : ERROR_SUCCESS;
  }

  // The subkey or value at an index (column 1 null past the last one).
  LONG ItemAt(Statement& statement, DWORD index, const Row*& row) {
    // Example: for a key with 3 subkeys, index 3 yields a row whose column 1 is null, so
    // ERROR_NO_MORE_ITEMS; a deleted key yields no row, so ERROR_KEY_DELETED.
    ReadOf read = ById(Key.Id);
    read.Kind = ReadOf::Second::Number;
    read.Number = index;
    const LONG rc = Read(statement, std::move(read), row);
    if (rc != ERROR_SUCCESS) return rc;
    return (*row)[1].Null ? ERROR_NO_MORE_ITEMS : ERROR_SUCCESS;
  }

  // Writes need the right on the handle and an account that may write there.
  LONG MayChange(REGSAM right) const {
    // Both tests must pass: the handle's own right and the account's write permission for the
    // key's root.
    return (Key.Access & right) != 0 && S.MayWrite(Key.RootIndex) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
  }

  LONG Fail(LONG code) {
    // Used for every error after BeginWrite, so nothing this call wrote is committed.
    S.Rollback();
    return code;
  }

  Store& S;
  std::lock_guard<std::mutex> Guard;
  // Filled by Enter; the later steps of a call work on its Id, RootIndex and Access.
  OpenKey Key;
};

void ClearClass(LPSTR lpClass, LPDWORD lpcchClass) {
  // Keys carry no class, so an empty class is written, and only when the buffer has room for its
  // terminator.
  if (lpClass != nullptr && lpcchClass != nullptr && *lpcchClass > 0) *lpClass = 0;
  if (lpcchClass != nullptr) *lpcchClass = 0;
}

void ClearTime(PFILETIME time) {
  // No last-write time is kept; zero is reported.
  if (time != nullptr) *time = FILETIME{0, 0};
}

}  // namespace

LSTATUS RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
  // Checked before the lock is taken; afterwards the caller sees null whenever no key is opened.
  if (phkResult == nullptr) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  Call call;
  LONG rc = call.Enter(hKey);
  std::vector<std::string_view> names;
  if (rc == ERROR_SUCCESS) rc = SplitPath(lpSubKey, names);
  // One snapshot for a path of several names.
  if (rc == ERROR_SUCCESS && names.size() > 1) rc = call.S.BeginRead();
  int64_t id = call.Key.Id;
  // An empty path opens the handle's own key again, once it is shown to still exist.
  if (rc == ERROR_SUCCESS && names.empty()) rc = call.Alive(id);
  for (size_t i = 0; rc == ERROR_SUCCESS && i < names.size(); ++i) {
    // Only the first lookup checks the starting key, so a deleted starting key gives
    // ERROR_KEY_DELETED rather than ERROR_FILE_NOT_FOUND.
    rc = i == 0 ? call.FindChecked(id, names[i], id) : call.Find(id, names[i], id);
    if (rc == ERROR_SUCCESS && id == 0) rc = ERROR_FILE_NOT_FOUND;
  }
  if (rc != ERROR_SUCCESS) return rc;
  const REGSAM access = Granted(samDesired);
  // Example: KEY_READ on a root the account may not write is allowed; KEY_ALL_ACCESS there is
  // denied, even before anything is written.
  if ((access & kWriteRights) != 0 && !call.S.MayWrite(call.Key.RootIndex)) return ERROR_ACCESS_DENIED;
  *phkResult = call.S.AddHandle(OpenKey{id, call.Key.RootIndex, access});
  return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM samDesired,
                        const LPSECURITY_ATTRIBUTES, PHKEY phkResult, LPDWORD lpdwDisposition) {
  // Unlike RegOpenKeyExA, a null path is refused; "" opens the handle's own key and reports
  // REG_OPENED_EXISTING_KEY.
  if (phkResult == nullptr || lpSubKey == nullptr) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  // A leading backslash is reported apart from the ERROR_INVALID_PARAMETER that SplitPath would
  // give.
  if (*lpSubKey == '\\') return ERROR_BAD_PATHNAME;
  Call call;
  LONG rc = call.Enter(hKey);
  std::vector<std::string_view> names;
  if (rc == ERROR_SUCCESS) rc = SplitPath(lpSubKey, names);
  // The write transaction begins before the lookups, so what is found and what is inserted come
  // from the same state.
  if (rc == ERROR_SUCCESS) rc = call.S.BeginWrite();
  if (rc != ERROR_SUCCESS) return rc;
  rc = call.Alive(call.Key.Id);
  if (rc != ERROR_SUCCESS) return call.Fail(rc);
  int64_t id = call.Key.Id;
  size_t found = 0;
  // found counts the names that exist already. Example: for "A\\B\\C" with only A present, found
  // is 1, and the loop below inserts B, then C below B.
  for (; found < names.size(); ++found) {
    int64_t next = 0;
    rc = call.Find(id, names[found], next);
    if (rc != ERROR_SUCCESS) return call.Fail(rc);
    if (next == 0) break;
    id = next;
  }
  const REGSAM access = Granted(samDesired);
  const bool creates = found < names.size();
  // Making a key needs write permission on the root even when the caller asks only to read;
  // opening an existing key read-only does not.
  if (!call.S.MayWrite(call.Key.RootIndex) && (creates || (access & kWriteRights) != 0))
    return call.Fail(ERROR_ACCESS_DENIED);
  // The first missing key is made through the caller's handle; the deeper
  // ones below keys this call has just made.
  if (creates && found == 0 && (call.Key.Access & KEY_CREATE_SUB_KEY) == 0) return call.Fail(ERROR_ACCESS_DENIED);
  for (size_t i = found; i < names.size(); ++i) {
    sqlite3_stmt* stmt = call.S.InsertKey.Take();
    sqlite3_bind_int64(stmt, 1, id);
    BindBytes(stmt, 2, names[i]);
    BindBytes(stmt, 3, platform::FoldName(names[i]));
    const int step = sqlite3_step(stmt);
    if (step != SQLITE_DONE) return call.Fail(Store::Code(step));
    // The new row's id becomes the parent of the next name inserted, and after the last name it is
    // the id the handle gets.
    id = sqlite3_last_insert_rowid(call.S.Db);
  }
  // The commit comes before the handle is added, so a failed commit leaves no handle behind.
  rc = call.S.Commit();
  if (rc != ERROR_SUCCESS) return rc;
  *phkResult = call.S.AddHandle(OpenKey{id, call.Key.RootIndex, access});
  if (lpdwDisposition != nullptr) *lpdwDisposition = creates ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY hKey) {
  Call call;
  OpenKey key;
  // Only the handle is resolved, with no Connect, so a handle to a deleted key can still be
  // closed.
  if (!call.S.Resolve(hKey, key)) return ERROR_INVALID_HANDLE;
  call.S.RemoveHandle(hKey);
  return ERROR_SUCCESS;
}

LSTATUS RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD, LPDWORD lpcSubKeys,
                         LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                         LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                         PFILETIME lpftLastWriteTime) {
  // A class buffer without its length is refused, as RegEnumKeyExA does.
  if (lpClass != nullptr && lpcchClass == nullptr) return ERROR_INVALID_PARAMETER;
  Call call;
  LONG rc = call.EnterToRead(hKey, KEY_QUERY_VALUE);
  if (rc != ERROR_SUCCESS) return rc;
  const Row* row = nullptr;
  // KeyInfo's columns 1 to 5 hold the subkey count, longest subkey name, value count, longest
  // value name and largest data, each narrowed to a DWORD.
  rc = call.Read(call.S.KeyInfo, ById(call.Key.Id), row);
  if (rc != ERROR_SUCCESS) return rc;
  const auto count = [row](size_t column) { return static_cast<DWORD>((*row)[column].Number); };
  if (lpcSubKeys != nullptr) *lpcSubKeys = count(1);
  if (lpcbMaxSubKeyLen != nullptr) *lpcbMaxSubKeyLen = count(2);
  if (lpcValues != nullptr) *lpcValues = count(3);
  if (lpcbMaxValueNameLen != nullptr) *lpcbMaxValueNameLen = count(4);
  if (lpcbMaxValueLen != nullptr) *lpcbMaxValueLen = count(5);
  ClearClass(lpClass, lpcchClass);
  if (lpcbMaxClassLen != nullptr) *lpcbMaxClassLen = 0;
  if (lpcbSecurityDescriptor != nullptr) *lpcbSecurityDescriptor = kSecurityDescriptorSize;
  ClearTime(lpftLastWriteTime);
  return ERROR_SUCCESS;
}

LSTATUS RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD, LPSTR lpClass,
                      LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
  if (lpName == nullptr || lpcchName == nullptr) return ERROR_INVALID_PARAMETER;
  if (lpClass != nullptr && lpcchClass == nullptr) return ERROR_INVALID_PARAMETER;
  Call call;
  LONG rc = call.EnterToRead(hKey, KEY_ENUMERATE_SUB_KEYS);
  const Row* row = nullptr;
  if (rc == ERROR_SUCCESS) rc = call.ItemAt(call.S.SubkeyAt, dwIndex, row);
  if (rc != ERROR_SUCCESS) return rc;
  const std::string_view name = (*row)[1].Bytes;
  // The length is in chars, terminator included. Example: "Run" needs 4; with *lpcchName at 3 the
  // call fails, leaving the length unchanged, and on success it becomes 3.
  if (name.size() + 1 > *lpcchName) return ERROR_MORE_DATA;
  CopyName(name, lpName);
  *lpcchName = static_cast<DWORD>(name.size());
  ClearClass(lpClass, lpcchClass);
  ClearTime(lpftLastWriteTime);
  return ERROR_SUCCESS;
}

LSTATUS RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD, LPDWORD lpType,
                      LPBYTE lpData, LPDWORD lpcbData) {
  if (lpValueName == nullptr || lpcchValueName == nullptr) return ERROR_INVALID_PARAMETER;
  if (lpData != nullptr && lpcbData == nullptr) return ERROR_INVALID_PARAMETER;
  Call call;
  LONG rc = call.EnterToRead(hKey, KEY_QUERY_VALUE);
  const Row* row = nullptr;
  if (rc == ERROR_SUCCESS) rc = call.ItemAt(call.S.ValueAt, dwIndex, row);
  if (rc != ERROR_SUCCESS) return rc;
  const std::string_view name = (*row)[1].Bytes;
  const DWORD type = static_cast<DWORD>((*row)[2].Number);
  const std::string_view data = (*row)[3].Bytes;
  // The name is checked first; when only the data buffer is too small, the size needed goes back
  // in *lpcbData, and no name is written.
  if (name.size() + 1 > *lpcchValueName) return ERROR_MORE_DATA;
  if (lpData != nullptr && data.size() > *lpcbData) {
    *lpcbData = static_cast<DWORD>(data.size());
    return ERROR_MORE_DATA;
  }
  CopyName(name, lpValueName);
  *lpcchValueName = static_cast<DWORD>(name.size());
  if (lpType != nullptr) *lpType = type;
  // With lpData null and lpcbData set, only the size is reported.
  if (lpData != nullptr) CopyBytes(data, lpData);
  if (lpcbData != nullptr) *lpcbData = static_cast<DWORD>(data.size());
  return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  if (lpData != nullptr && lpcbData == nullptr) return ERROR_INVALID_PARAMETER;
  LONG rc = CheckValueName(lpValueName);
  if (rc != ERROR_SUCCESS) return rc;
  Call call;
  rc = call.EnterToRead(hKey, KEY_QUERY_VALUE);
  if (rc != ERROR_SUCCESS) return rc;
  const Row* row = nullptr;
  // No row means the key is gone; a row whose column 1 is null means the key is there without this
  // value.
  rc = call.Read(call.S.FindValue, ByName(call.Key.Id, ValueName(lpValueName)), row);
  if (rc != ERROR_SUCCESS) return rc;
  if ((*row)[1].Null) return ERROR_FILE_NOT_FOUND;
  const DWORD type = static_cast<DWORD>((*row)[1].Number);
  const std::string_view data = (*row)[2].Bytes;
  if (lpData != nullptr && data.size() > *lpcbData) {
    *lpcbData = static_cast<DWORD>(data.size());
    return ERROR_MORE_DATA;
  }
  if (lpType != nullptr) *lpType = type;
  if (lpData != nullptr) CopyBytes(data, lpData);
  if (lpcbData != nullptr) *lpcbData = static_cast<DWORD>(data.size());
  return ERROR_SUCCESS;
}

LSTATUS RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData) {
  // Null data with a zero size is an empty value.
  if (lpData == nullptr && cbData != 0) return ERROR_INVALID_PARAMETER;
  LONG rc = CheckValueName(lpValueName);
  if (rc != ERROR_SUCCESS) return rc;
  Call call;
  rc = call.Enter(hKey);
  if (rc == ERROR_SUCCESS) rc = call.MayChange(KEY_SET_VALUE);
  if (rc == ERROR_SUCCESS) rc = call.S.BeginWrite();
  if (rc != ERROR_SUCCESS) return rc;
  rc = call.Alive(call.Key.Id);
  if (rc != ERROR_SUCCESS) return call.Fail(rc);
  const std::string_view name = ValueName(lpValueName);
  const std::string folded = platform::FoldName(name);
  const std::string_view data(reinterpret_cast<const char*>(lpData), lpData == nullptr ? 0 : cbData);
  // An existing value keeps its name and its place in the enumeration; set
  // to what it holds already, it is left alone, so a flush has nothing to do.
  sqlite3_stmt* update = call.S.UpdateValue.Take();
  sqlite3_bind_int64(update, 1, dwType);
  BindBytes(update, 2, data);
  sqlite3_bind_int64(update, 3, call.Key.Id);
  BindBytes(update, 4, folded);
  int step = sqlite3_step(update);
  if (step != SQLITE_DONE) return call.Fail(Store::Code(step));
  // Zero changes means either that no such value exists or that it holds this type and data
  // already; HasValue tells the two apart, so an unchanged value is not inserted a second time.
  bool exists = sqlite3_changes(call.S.Db) != 0;
  if (!exists) {
    sqlite3_stmt* has = call.S.HasValue.Take();
    sqlite3_bind_int64(has, 1, call.Key.Id);
    BindBytes(has, 2, folded);
    step = sqlite3_step(has);
    if (step != SQLITE_ROW && step != SQLITE_DONE) return call.Fail(Store::Code(step));
    exists = step == SQLITE_ROW;
  }
  if (!exists) {
    sqlite3_stmt* insert = call.S.InsertValue.Take();
    sqlite3_bind_int64(insert, 1, call.Key.Id);
    // The name as given is kept for enumeration, the folded one for lookups.
    BindBytes(insert, 2, name);
    BindBytes(insert, 3, folded);
    sqlite3_bind_int64(insert, 4, dwType);
    BindBytes(insert, 5, data);
    step = sqlite3_step(insert);
    if (step != SQLITE_DONE) return call.Fail(Store::Code(step));
  }
  return call.S.Commit();
}

LSTATUS RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
  LONG rc = CheckValueName(lpValueName);
  if (rc != ERROR_SUCCESS) return rc;
  Call call;
  rc = call.Enter(hKey);
  if (rc == ERROR_SUCCESS) rc = call.MayChange(KEY_SET_VALUE);
  if (rc == ERROR_SUCCESS) rc = call.S.BeginWrite();
  if (rc != ERROR_SUCCESS) return rc;
  rc = call.Alive(call.Key.Id);
  if (rc != ERROR_SUCCESS) return call.Fail(rc);
  sqlite3_stmt* stmt = call.S.DeleteValue.Take();
  sqlite3_bind_int64(stmt, 1, call.Key.Id);
  BindBytes(stmt, 2, platform::FoldName(ValueName(lpValueName)));
  const int step = sqlite3_step(stmt);
  if (step != SQLITE_DONE) return call.Fail(Store::Code(step));
  // Deleting a value that is missing is rolled back and reported.
  if (sqlite3_changes(call.S.Db) == 0) return call.Fail(ERROR_FILE_NOT_FOUND);
  return call.S.Commit();
}

LSTATUS RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
  if (lpSubKey == nullptr) return ERROR_INVALID_PARAMETER;
  Call call;
  LONG rc = call.Enter(hKey);
  std::vector<std::string_view> names;
  if (rc == ERROR_SUCCESS) rc = SplitPath(lpSubKey, names);
  // The root's write permission is required before any transaction begins.
  if (rc == ERROR_SUCCESS && !call.S.MayWrite(call.Key.RootIndex)) rc = ERROR_ACCESS_DENIED;
  if (rc == ERROR_SUCCESS) rc = call.S.BeginWrite();
  if (rc != ERROR_SUCCESS) return rc;
  rc = call.Alive(call.Key.Id);
  int64_t id = call.Key.Id;
  // An empty path names the handle's own key, which is then deleted unless it is a root.
  for (size_t i = 0; rc == ERROR_SUCCESS && i < names.size(); ++i) {
    rc = call.Find(id, names[i], id);
    if (rc == ERROR_SUCCESS && id == 0) rc = ERROR_FILE_NOT_FOUND;
  }
  // The roots themselves cannot go.
  if (rc == ERROR_SUCCESS && id <= platform::registry::kRootCount) rc = ERROR_ACCESS_DENIED;
  if (rc != ERROR_SUCCESS) return call.Fail(rc);
  sqlite3_stmt* children = call.S.HasSubkeys.Take();
  sqlite3_bind_int64(children, 1, id);
  int step = sqlite3_step(children);
  // Reset at once, so the statement is free again whichever way the call ends.
  sqlite3_reset(children);
  // A key that still has subkeys is refused, and nothing is deleted.
  if (step == SQLITE_ROW) return call.Fail(ERROR_ACCESS_DENIED);
  if (step != SQLITE_DONE) return call.Fail(Store::Code(step));
  // Its values go first, then the key's own row, all in one transaction.
  for (Statement* statement : {&call.S.DeleteValues, &call.S.DeleteKey}) {
    sqlite3_stmt* stmt = statement->Take();
    sqlite3_bind_int64(stmt, 1, id);
    step = sqlite3_step(stmt);
    if (step != SQLITE_DONE) return call.Fail(Store::Code(step));
  }
  return call.S.Commit();
}

LSTATUS RegFlushKey(HKEY hKey) {
  Call call;
  LONG rc = call.Enter(hKey);
  // Looked up even for a root: the read also brings in what other processes
  // have committed, which the flush then covers.
  if (rc == ERROR_SUCCESS) rc = call.Exists(call.Key.Id, Store::Source::Fresh);
  // Flush runs only for a key that still exists.
  return rc == ERROR_SUCCESS ? call.S.Flush() : rc;
}
