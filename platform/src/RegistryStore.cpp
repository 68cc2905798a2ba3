#include "RegistryStore.h"

#include <platform/Machine.h>

#include <array>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

namespace platform::registry {
namespace {

const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS keys("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL,"
    " name BLOB NOT NULL, folded BLOB NOT NULL);"
    "CREATE UNIQUE INDEX IF NOT EXISTS keys_by_name ON keys(parent, folded);"
    "CREATE TABLE IF NOT EXISTS vals("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, key INTEGER NOT NULL,"
    " name BLOB NOT NULL, folded BLOB NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL);"
    "CREATE UNIQUE INDEX IF NOT EXISTS vals_by_name ON vals(key, folded);"
    "CREATE INDEX IF NOT EXISTS vals_by_key ON vals(key);"
    "INSERT OR IGNORE INTO keys(id, parent, name, folded) VALUES"
    " (1, 0, CAST('HKEY_CLASSES_ROOT' AS BLOB), CAST('HKEY_CLASSES_ROOT' AS BLOB)),"
    " (2, 0, CAST('HKEY_CURRENT_USER' AS BLOB), CAST('HKEY_CURRENT_USER' AS BLOB)),"
    " (3, 0, CAST('HKEY_LOCAL_MACHINE' AS BLOB), CAST('HKEY_LOCAL_MACHINE' AS BLOB)),"
    " (4, 0, CAST('HKEY_USERS' AS BLOB), CAST('HKEY_USERS' AS BLOB)),"
    " (5, 0, CAST('HKEY_CURRENT_CONFIG' AS BLOB), CAST('HKEY_CURRENT_CONFIG' AS BLOB)),"
    " (6, 0, CAST('HKEY_DYN_DATA' AS BLOB), CAST('HKEY_DYN_DATA' AS BLOB));";

const int kBusyTimeoutMs = 10000;

uintptr_t PredefinedValue(int index) {
  return static_cast<uintptr_t>(static_cast<intptr_t>(static_cast<int32_t>(0x80000000u + index)));
}

// Judged by the owner's write bit, as the file layer judges read-only files,
// so that the rule holds for every account, root included.
bool ReadOnly(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

}  // namespace

Statement::~Statement() { Finalize(); }

int Statement::Prepare(sqlite3* db, const char* sql) {
  Finalize();
  return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &Stmt, nullptr);
}

void Statement::Finalize() {
  if (Stmt != nullptr) sqlite3_finalize(Stmt);
  Stmt = nullptr;
}

sqlite3_stmt* Statement::Take() {
  sqlite3_reset(Stmt);
  sqlite3_clear_bindings(Stmt);
  return Stmt;
}

void Statement::Reset() {
  if (Stmt != nullptr) sqlite3_reset(Stmt);
}

Store& TheStore() {
  static Store store;
  return store;
}

LONG Store::Code(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return ERROR_SUCCESS;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
      return ERROR_REGISTRY_CORRUPT;
    case SQLITE_FULL:
      return ERROR_DISK_FULL;
    case SQLITE_NOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_REGISTRY_IO_FAILED;
  }
}

void Store::Sync() {
  if (Db != nullptr && Owner != ::getpid()) {
    // A connection inherited through fork belongs to the parent: closing it
    // here could checkpoint or remove the parent's journal, so it is left be.
    for (Statement* s : All()) s->Abandon();
    Db = nullptr;
  }
  const uint64_t generation = MachineGeneration();
  if (generation == Generation) return;
  Disconnect();
  Handles.clear();
  Generation = generation;
}

void Store::Disconnect() {
  for (Statement* s : All()) s->Finalize();
  if (Db != nullptr) sqlite3_close(Db);
  Db = nullptr;
}

std::array<Statement*, 18> Store::All() {
  return {&KeyAlive,    &FindKey,     &FindSubkey,     &InsertKey,    &DeleteKey,  &KeyInfo,      &SubkeyAt,
          &ValueAt,     &FindValue,   &UpdateValue,  &InsertValue, &DeleteValue, &DeleteValues, &HasSubkeys,
          &Begin,       &BeginImmediate, &CommitTx, &RollbackTx};
}

void Store::Finish() {
  if (Db == nullptr) return;
  for (Statement* s : All()) s->Reset();
  Rollback();
}

LONG Store::Connect() {
  if (Db != nullptr) return ERROR_SUCCESS;
  if (!EnsureMachine()) return ERROR_REGISTRY_IO_FAILED;
  Administrator = Facts().Administrator;
  Owner = ::getpid();
  const std::string path = (MachineFolder() / "registry.db").string();
  // Root would write a read-only folder or database all the same.
  if (ReadOnly(MachineFolder().string()) || ReadOnly(path)) return ERROR_REGISTRY_IO_FAILED;
  int rc = sqlite3_open_v2(path.c_str(), &Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_busy_timeout(Db, kBusyTimeoutMs);
  // Reading the header first: a file that is not a database fails here and
  // is left exactly as it was.
  if (rc == SQLITE_OK) rc = sqlite3_exec(Db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(Db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  // Every change commits before its call returns; FULL makes each commit
  // durable across a power loss as well, so RegFlushKey has nothing left to do.
  if (rc == SQLITE_OK) rc = sqlite3_exec(Db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  LONG code = Code(rc);
  if (code == ERROR_SUCCESS) code = CreateSchema();
  if (code == ERROR_SUCCESS) code = PrepareAll();
  if (code != ERROR_SUCCESS) Disconnect();
  return code;
}

LONG Store::CreateSchema() {
  int rc = sqlite3_exec(Db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return Code(rc);
  rc = sqlite3_exec(Db, kSchema, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) sqlite3_exec(Db, "ROLLBACK", nullptr, nullptr, nullptr);
  return Code(rc);
}

LONG Store::PrepareAll() {
  const std::pair<Statement*, const char*> all[] = {
      {&KeyAlive, "SELECT 1 FROM keys WHERE id = ?1"},
      {&FindKey, "SELECT id FROM keys WHERE parent = ?1 AND folded = ?2"},
      // The reads of one call are single statements that also say whether
      // the key itself still exists (no row when it is gone): one snapshot
      // per call, and no second look for ERROR_KEY_DELETED.
      {&FindSubkey,
       "SELECT k.id, c.id FROM keys k LEFT JOIN keys c ON c.parent = k.id AND c.folded = ?2 WHERE k.id = ?1"},
      {&InsertKey, "INSERT INTO keys(parent, name, folded) VALUES (?1, ?2, ?3)"},
      {&DeleteKey, "DELETE FROM keys WHERE id = ?1"},
      {&KeyInfo,
       "SELECT s.n, s.m, v.n, v.m, v.d FROM keys k,"
       " (SELECT count(*) n, coalesce(max(length(name)), 0) m FROM keys WHERE parent = ?1) s,"
       " (SELECT count(*) n, coalesce(max(length(name)), 0) m, coalesce(max(length(data)), 0) d"
       " FROM vals WHERE key = ?1) v WHERE k.id = ?1"},
      {&SubkeyAt,
       "SELECT k.id, c.name FROM keys k LEFT JOIN"
       " (SELECT name FROM keys WHERE parent = ?1 ORDER BY folded LIMIT 1 OFFSET ?2) c ON 1 WHERE k.id = ?1"},
      {&ValueAt,
       "SELECT k.id, v.name, v.type, v.data FROM keys k LEFT JOIN"
       " (SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY id LIMIT 1 OFFSET ?2) v ON 1 WHERE k.id = ?1"},
      {&FindValue,
       "SELECT k.id, v.type, v.data FROM keys k LEFT JOIN vals v ON v.key = k.id AND v.folded = ?2 WHERE k.id = ?1"},
      {&UpdateValue, "UPDATE vals SET type = ?1, data = ?2 WHERE key = ?3 AND folded = ?4"},
      {&InsertValue, "INSERT INTO vals(key, name, folded, type, data) VALUES (?1, ?2, ?3, ?4, ?5)"},
      {&DeleteValue, "DELETE FROM vals WHERE key = ?1 AND folded = ?2"},
      {&DeleteValues, "DELETE FROM vals WHERE key = ?1"},
      {&HasSubkeys, "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1"},
      {&Begin, "BEGIN"},
      {&BeginImmediate, "BEGIN IMMEDIATE"},
      {&CommitTx, "COMMIT"},
      {&RollbackTx, "ROLLBACK"},
  };
  for (const auto& [statement, sql] : all) {
    const int rc = statement->Prepare(Db, sql);
    if (rc != SQLITE_OK) return Code(rc);
  }
  return ERROR_SUCCESS;
}

bool Store::Resolve(HKEY handle, OpenKey& key) const {
  const uintptr_t value = reinterpret_cast<uintptr_t>(handle);
  // The predefined handles in Win32's order; the performance-data root
  // (0x80000004) is not held by this registry.
  static const int kRootOfPredefined[] = {kClassesRoot, kCurrentUser, kLocalMachine, kUsers, -1, kCurrentConfig, kDynData};
  for (int i = 0; i < static_cast<int>(std::size(kRootOfPredefined)); ++i) {
    if (value != PredefinedValue(i)) continue;
    if (kRootOfPredefined[i] < 0) return false;
    key = OpenKey{kRootOfPredefined[i] + 1, kRootOfPredefined[i], KEY_ALL_ACCESS};
    return true;
  }
  const auto it = Handles.find(value);
  if (it == Handles.end()) return false;
  key = it->second;
  return true;
}

HKEY Store::AddHandle(const OpenKey& key) {
  const uintptr_t value = NextHandle;
  NextHandle += 4;
  Handles.emplace(value, key);
  return reinterpret_cast<HKEY>(value);
}

bool Store::RemoveHandle(HKEY handle) { return Handles.erase(reinterpret_cast<uintptr_t>(handle)) == 1; }

LONG Store::BeginWrite() { return Code(sqlite3_step(BeginImmediate.Take())); }

LONG Store::BeginRead() { return Code(sqlite3_step(Begin.Take())); }

LONG Store::Commit() {
  const int rc = sqlite3_step(CommitTx.Take());
  if (rc != SQLITE_DONE) Rollback();
  return Code(rc);
}

void Store::Rollback() {
  if (!sqlite3_get_autocommit(Db)) sqlite3_step(RollbackTx.Take());
}

}  // namespace platform::registry
