#include "RegistryStore.h"

#include <platform/Machine.h>

#include <chrono>
#include <cstdlib>
#include <iterator>
#include <utility>

#include <pthread.h>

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
// How long a busy journal switch waits before it is tried again.
const int kBusyRetryMs = 1;

uintptr_t PredefinedValue(int index) {
  return static_cast<uintptr_t>(static_cast<intptr_t>(static_cast<int32_t>(0x80000000u + index)));
}

// Judged by the owner's write bit, as the file layer judges read-only files,
// so that the rule holds for every account, root included.
bool ReadOnly(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

// Switching a new database's journal to WAL needs the file to itself for a
// moment, and SQLite fails that pragma at once, whatever the busy timeout,
// while another process is setting up the same new database. It waits as a
// busy statement waits.
int UseWriteAheadLog(sqlite3* db) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
  for (;;) {
    const int rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if ((rc & 0xFF) != SQLITE_BUSY || std::chrono::steady_clock::now() >= deadline) return rc;
    sqlite3_sleep(kBusyRetryMs);
  }
}

// How many objects a database's schema holds, and how many of them are the
// registry's own tables and indexes.
const char* const kSchemaObjects =
    "SELECT count(*), coalesce(sum(type || ' ' || name IN ('table keys', 'table vals', 'index keys_by_name',"
    " 'index vals_by_name', 'index vals_by_key')), 0) FROM sqlite_schema";
const int kRegistryObjects = 5;

struct SchemaObjects {
  int All = 0;
  int Registry = 0;
};

int CountObjects(void* objects, int, char** columns, char**) {
  SchemaObjects& counted = *static_cast<SchemaObjects*>(objects);
  counted.All = std::atoi(columns[0]);
  counted.Registry = std::atoi(columns[1]);
  return SQLITE_OK;
}

// Set in a child of fork: the connection it inherited is the parent's.
bool Forked = false;

void MarkForked() { Forked = true; }

}  // namespace

Statement::~Statement() { Finalize(); }

int Statement::Prepare(sqlite3* db) {
  Finalize();
  return sqlite3_prepare_v3(db, Sql, -1, SQLITE_PREPARE_PERSISTENT, &Stmt, nullptr);
}

void Statement::Finalize() {
  if (Stmt != nullptr) sqlite3_finalize(Stmt);
  Stmt = nullptr;
  Taken = false;
}

sqlite3_stmt* Statement::Take() {
  sqlite3_reset(Stmt);
  sqlite3_clear_bindings(Stmt);
  Taken = true;
  return Stmt;
}

void Statement::ResetTaken() {
  sqlite3_reset(Stmt);
  Taken = false;
}

int Statement::Step(const ReadOf& read, Row& row) {
  sqlite3_stmt* stmt = Take();
  sqlite3_bind_int64(stmt, 1, read.Id);
  if (read.Kind == ReadOf::Second::Number) sqlite3_bind_int64(stmt, 2, read.Number);
  if (read.Kind == ReadOf::Second::Bytes)
    sqlite3_bind_blob(stmt, 2, read.Bytes.data(), static_cast<int>(read.Bytes.size()), SQLITE_STATIC);
  const int rc = sqlite3_step(stmt);
  row.clear();
  if (rc == SQLITE_ROW) {
    row.resize(static_cast<size_t>(sqlite3_column_count(stmt)));
    for (int i = 0; i < static_cast<int>(row.size()); ++i) {
      Cell& cell = row[static_cast<size_t>(i)];
      const int type = sqlite3_column_type(stmt, i);
      cell.Null = type == SQLITE_NULL;
      if (type == SQLITE_INTEGER) cell.Number = sqlite3_column_int64(stmt, i);
      if (type == SQLITE_BLOB || type == SQLITE_TEXT) {
        const void* bytes = sqlite3_column_blob(stmt, i);
        if (bytes != nullptr) cell.Bytes.assign(static_cast<const char*>(bytes), sqlite3_column_bytes(stmt, i));
      }
    }
  }
  // Ends a read transaction of its own at once.
  Reset();
  return rc;
}

Store& TheStore() {
  static Store store;
  return store;
}

Store::Store() { pthread_atfork(nullptr, nullptr, MarkForked); }

// The last connection to close copies the log into the database and removes
// it, so that the next program's first call need not read the log through.
Store::~Store() {
  if (!Forked) Disconnect();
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
  if (Forked) {
    // A connection inherited through fork belongs to the parent: closing it
    // here could checkpoint or remove the parent's journal, so it is left be.
    Forked = false;
    for (Statement* s : Statements) s->Abandon();
    Db = nullptr;
    Unsynced = true;
    Memo.Clear();
  }
  const uint64_t generation = MachineGeneration();
  if (generation == Generation) return;
  Disconnect();
  Handles.clear();
  Broken = ERROR_SUCCESS;
  Generation = generation;
}

void Store::Disconnect() {
  for (Statement* s : Statements) s->Finalize();
  if (Db != nullptr) sqlite3_close(Db);
  Db = nullptr;
  Unsynced = true;
  Memo.Clear();
}

void Store::Finish() {
  if (Db == nullptr) return;
  for (Statement* s : Statements) s->Reset();
  Rollback();
  Writing = false;
}

LONG Store::Connect() {
  if (Broken != ERROR_SUCCESS) return Broken;
  if (Db != nullptr) return ERROR_SUCCESS;
  if (!EnsureMachine()) return ERROR_REGISTRY_IO_FAILED;
  Administrator = Facts().Administrator;
  Path = (MachineFolder() / "registry.db").string();
  // Root would write a read-only folder or database all the same.
  if (ReadOnly(MachineFolder().string()) || ReadOnly(Path)) return ERROR_REGISTRY_IO_FAILED;
  int rc = sqlite3_open_v2(Path.c_str(), &Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_busy_timeout(Db, kBusyTimeoutMs);
  // Reading the schema first: a file that is not a database fails here, and
  // another program's database is refused, before anything is written to
  // either. A database with a schema has the registry's whole, since the
  // schema is made in one transaction; one without any is new.
  SchemaObjects objects;
  if (rc == SQLITE_OK) rc = sqlite3_exec(Db, kSchemaObjects, CountObjects, &objects, nullptr);
  struct stat st {};
  if (rc == SQLITE_OK && ::stat(Path.c_str(), &st) != 0) rc = SQLITE_CANTOPEN;
  Device = st.st_dev;
  Inode = st.st_ino;
  LONG code = Code(rc);
  // The statements name every column the registry uses, so preparing them
  // also refuses tables of the registry's names but of another shape.
  if (code == ERROR_SUCCESS && objects.All != 0)
    code = objects.Registry == kRegistryObjects ? PrepareAll() : ERROR_REGISTRY_IO_FAILED;
  if (code == ERROR_SUCCESS) code = Code(UseWriteAheadLog(Db));
  // Every change commits before its call returns, so other processes see it
  // at once and it outlives this process; it reaches the disk lazily, and
  // RegFlushKey makes it durable.
  if (code == ERROR_SUCCESS) code = Code(sqlite3_exec(Db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr));
  if (code == ERROR_SUCCESS && objects.All == 0) {
    code = CreateSchema();
    if (code == ERROR_SUCCESS) code = PrepareAll();
  }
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
  for (Statement* statement : Statements) {
    const int rc = statement->Prepare(Db);
    if (rc != SQLITE_OK) return Code(rc);
  }
  return ERROR_SUCCESS;
}

LONG Store::CheckFile(bool writing) {
  struct stat st {};
  if (::stat(Path.c_str(), &st) != 0 || st.st_dev != Device || st.st_ino != Inode) {
    // Changes to a file that was removed or replaced would be lost to every
    // other process: the database has failed for good.
    Broken = ERROR_REGISTRY_IO_FAILED;
    return Broken;
  }
  return writing && (st.st_mode & S_IWUSR) == 0 ? ERROR_REGISTRY_IO_FAILED : ERROR_SUCCESS;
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

LONG Store::BeginWrite() {
  LONG rc = Code(sqlite3_step(BeginImmediate.Take()));
  if (rc == ERROR_SUCCESS) rc = CheckFile(true);
  if (rc != ERROR_SUCCESS) {
    Rollback();
    return rc;
  }
  Writing = true;
  // The transaction reads the latest state, so a moved data version here
  // is another connection's commit.
  if (DataVersion() != SeenVersion) Unsynced = true;
  return ERROR_SUCCESS;
}

LONG Store::Read(Statement& statement, ReadOf read, const Row*& row, Source source) {
  read.Statement = &statement;
  const bool remember = source == Source::Remembered && !Writing && Memo.Check(Db);
  if (remember) {
    row = Memo.Find(read);
    if (row != nullptr) return ERROR_SUCCESS;
  }
  const int rc = statement.Step(read, Fresh);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return Code(rc);
  row = remember ? &Memo.Keep(std::move(read), std::move(Fresh)) : &Fresh;
  return ERROR_SUCCESS;
}

LONG Store::BeginRead() { return Code(sqlite3_step(Begin.Take())); }

LONG Store::Commit() {
  // A statement of the call still reading would keep the connection in a
  // read transaction past the commit, and the checkpoint that follows a
  // commit would then never run: the log would grow without end.
  for (Statement* s : Statements) s->Reset();
  const int rc = sqlite3_step(CommitTx.Take());
  if (rc != SQLITE_DONE) Rollback();
  // Every commit of this connection moves the data version, even one that
  // changed nothing; what it changed is counted by sqlite3_total_changes.
  SeenVersion = DataVersion();
  return Code(rc);
}

unsigned Store::DataVersion() {
  unsigned version = 0;
  sqlite3_file_control(Db, "main", SQLITE_FCNTL_DATA_VERSION, &version);
  return version;
}

void Store::Rollback() {
  if (!sqlite3_get_autocommit(Db)) sqlite3_step(RollbackTx.Take());
}

LONG Store::Flush() {
  if (DataVersion() != SeenVersion) Unsynced = true;
  const sqlite3_int64 changes = sqlite3_total_changes64(Db);
  if (!Unsynced && changes == SyncedChanges) return ERROR_SUCCESS;
  LONG rc = CheckFile(false);
  if (rc != ERROR_SUCCESS) return rc;
  // Commits wait in the write-ahead log until a checkpoint; syncing the log
  // makes them durable without copying them into the database.
  sqlite3_file* log = nullptr;
  int result = sqlite3_file_control(Db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log);
  if (result == SQLITE_OK && log != nullptr && log->pMethods != nullptr)
    result = log->pMethods->xSync(log, SQLITE_SYNC_NORMAL);
  rc = Code(result);
  if (rc != ERROR_SUCCESS) return rc;
  Unsynced = false;
  SeenVersion = DataVersion();
  SyncedChanges = changes;
  return ERROR_SUCCESS;
}

}  // namespace platform::registry
