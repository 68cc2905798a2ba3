// The registry's hot paths, each beside its yardstick: plain SQLite on a copy
// of the machine's registry (its schema and its rows) in the same temporary
// folder, with the same journal (WAL).
#include "RegProcessor/RegProcessor.h"
#include "support/TestMachine.h"

#include <platform/Paths.h>
#include <windows.h>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

using velmora::test::TestMachine;

// The first name is the hive; RawKeyWalk starts below it, at the row of kLocalMachineRow.
const std::vector<std::string> kPath = {"HKEY_LOCAL_MACHINE", "SYSTEM",     "CurrentControlSet", "Control",
                                        "Session Manager",    "Memory Management", "PrefetchParameters", "Velmora"};
// The row of HKEY_LOCAL_MACHINE in the registry's table of keys.
const int64_t kLocalMachineRow = 3;
// ContigFileAllocSize is the last of the three, and it is the value that SetDword writes and the
// queries read.
const char* const kValues[] = {"EnablePrefetcher", "EnableSuperfetch", "ContigFileAllocSize"};

// The machine with the key of kPath and its three DWORD values.
class Machine {
 public:
  // The key and its values are written through the program's key layer, each as a four-byte
  // REG_DWORD holding 3, and then the same key is opened through the Win32 API with the path below
  // the hive; Key stays open until the destructor.
  Machine() {
    RegistryKey key;
    key.RetriveKey(kPath);
    for (const char* name : kValues) {
      RegistryKeyValue value;
      value.Name = name;
      SetRegistryValueType(value.Type, REG_DWORD);
      value.Data = {3, 0, 0, 0};
      SetRegistryKeyValue(key.Info, value);
    }
    RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management\\"
                                      "PrefetchParameters\\Velmora",
                  0, KEY_ALL_ACCESS, &Key);
  }
  ~Machine() { RegCloseKey(Key); }

  // Declared before Key and built before the constructor body runs, so the test machine exists
  // before any key is written.
  TestMachine Folder;
  HKEY Key = nullptr;
};

// A copy of the machine's registry beside it, opened as the store opens its
// own, with the given sync level.
class RawRegistry {
 public:
  // Flushes first so that registry.db holds the key's rows, then builds raw.db in the machine's
  // root from the registry's schema and rows, and leaves KeyId and Folded naming one value row for
  // the benchmarks.
  RawRegistry(const Machine& machine, const char* synchronous) {
    RegFlushKey(HKEY_LOCAL_MACHINE);
    const std::string copy = (machine.Folder.Root / "raw.db").string();
    sqlite3_open(copy.c_str(), &Db);
    sqlite3_exec(Db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(Db, (std::string("PRAGMA synchronous=") + synchronous).c_str(), nullptr, nullptr, nullptr);
    const std::string registry = (machine.Folder.Machine / "registry.db").string();
    sqlite3_stmt* attach = Prepare("ATTACH ?1 AS r");
    sqlite3_bind_text(attach, 1, registry.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(attach);
    sqlite3_finalize(attach);
    std::vector<std::string> schema;
    // Automatic indexes have no sql and are skipped; rowid order replays tables before the indexes
    // that name them.
    sqlite3_stmt* read = Prepare("SELECT sql FROM r.sqlite_schema WHERE sql IS NOT NULL ORDER BY rowid");
    while (sqlite3_step(read) == SQLITE_ROW) schema.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(read, 0)));
    sqlite3_finalize(read);
    for (const std::string& sql : schema) sqlite3_exec(Db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(Db, "INSERT INTO main.keys SELECT * FROM r.keys; INSERT INTO main.vals SELECT * FROM r.vals; DETACH r",
                 nullptr, nullptr, nullptr);
    // The key of kPath and the folded name of its last value.
    sqlite3_stmt* find = Prepare("SELECT key, folded FROM vals ORDER BY id DESC LIMIT 1");
    // The row with the highest id; its key and folded name are the ones Upsert updates and
    // RawIndexedSelect reads.
    sqlite3_step(find);
    KeyId = sqlite3_column_int64(find, 0);
    // The folded name is copied as a blob by its byte count, not as text.
    Folded.assign(static_cast<const char*>(sqlite3_column_blob(find, 1)), sqlite3_column_bytes(find, 1));
    sqlite3_finalize(find);
  }
  ~RawRegistry() { sqlite3_close(Db); }

  sqlite3_stmt* Prepare(const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(Db, sql, -1, &stmt, nullptr);
    return stmt;
  }

  // What RegSetValueExA does to a value that exists: one write transaction
  // that updates it, or inserts it when the update finds nothing.
  bool Upsert(sqlite3_stmt* update, sqlite3_stmt* insert, DWORD number) {
    // IMMEDIATE takes the write lock when the transaction starts, as a writer does.
    sqlite3_exec(Db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_bind_int64(update, 1, REG_DWORD);
    sqlite3_bind_blob(update, 2, &number, sizeof number, SQLITE_STATIC);
    sqlite3_bind_int64(update, 3, KeyId);
    sqlite3_bind_blob(update, 4, Folded.data(), static_cast<int>(Folded.size()), SQLITE_STATIC);
    bool done = sqlite3_step(update) == SQLITE_DONE;
    sqlite3_reset(update);
    // No error and no changed row mean that no value matched key and folded name, so the fixed row
    // with name 'x' is inserted.
    if (done && sqlite3_changes(Db) == 0) {
      sqlite3_bind_int64(insert, 1, KeyId);
      done = sqlite3_step(insert) == SQLITE_DONE;
      sqlite3_reset(insert);
    }
    // Fails when either the commit or a step failed.
    return sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && done;
  }

  sqlite3* Db = nullptr;
  int64_t KeyId = 0;
  std::string Folded;
};

// Both statements are prepared once; each iteration is one transaction writing the next number,
// timed at the given sync level.
void RawUpsert(benchmark::State& state, const char* synchronous) {
  Machine machine;
  RawRegistry raw(machine, synchronous);
  sqlite3_stmt* update = raw.Prepare("UPDATE vals SET type = ?1, data = ?2 WHERE key = ?3 AND folded = ?4");
  sqlite3_stmt* insert = raw.Prepare("INSERT INTO vals(key, name, folded, type, data) VALUES (?1, 'x', 'X', 4, x'00')");
  DWORD number = 0;
  for (auto _ : state)
    if (!raw.Upsert(update, insert, ++number)) state.SkipWithError("upsert failed");
  sqlite3_finalize(update);
  sqlite3_finalize(insert);
}

// Writes the four bytes of number as ContigFileAllocSize.
bool SetDword(HKEY key, DWORD number) {
  return RegSetValueExA(key, "ContigFileAllocSize", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                        sizeof number) == ERROR_SUCCESS;
}

// Each API benchmark is registered just before its raw yardstick: this one before RawUpsertNormal.
void SetDwordValue(benchmark::State& state) {
  Machine machine;
  DWORD number = 0;
  for (auto _ : state)
    if (!SetDword(machine.Key, ++number)) state.SkipWithError("RegSetValueExA failed");
}
BENCHMARK(SetDwordValue);

void RawUpsertNormal(benchmark::State& state) { RawUpsert(state, "NORMAL"); }
BENCHMARK(RawUpsertNormal);

// A flush after each write, set beside RawUpsertFull, the FULL sync level.
void SetDwordValueAndFlush(benchmark::State& state) {
  Machine machine;
  DWORD number = 0;
  for (auto _ : state)
    if (!SetDword(machine.Key, ++number) || RegFlushKey(machine.Key) != ERROR_SUCCESS)
      state.SkipWithError("RegSetValueExA or RegFlushKey failed");
}
BENCHMARK(SetDwordValueAndFlush);

void RawUpsertFull(benchmark::State& state) { RawUpsert(state, "FULL"); }
BENCHMARK(RawUpsertFull);

// The flush that the key layer makes after opening a key that exists.
void FlushUnchanged(benchmark::State& state) {
  Machine machine;
  // One untimed flush first, so the timed flushes find nothing changed since the last one.
  RegFlushKey(machine.Key);
  for (auto _ : state)
    if (RegFlushKey(machine.Key) != ERROR_SUCCESS) state.SkipWithError("RegFlushKey failed");
}
BENCHMARK(FlushUnchanged);

void QueryDwordValue(benchmark::State& state) {
  Machine machine;
  for (auto _ : state) {
    DWORD number = 0;
    DWORD size = sizeof number;
    // The name is given in lower case, so success needs names matched without regard to case, as
    // the folded column does in RawIndexedSelect.
    if (RegQueryValueExA(machine.Key, "contigfileallocsize", nullptr, nullptr, reinterpret_cast<BYTE*>(&number),
                         &size) != ERROR_SUCCESS)
      state.SkipWithError("RegQueryValueExA failed");
    benchmark::DoNotOptimize(number);
  }
}
BENCHMARK(QueryDwordValue);

// The yardstick of QueryDwordValue: one indexed select by key and folded name, reset after each
// row.
void RawIndexedSelect(benchmark::State& state) {
  Machine machine;
  RawRegistry raw(machine, "NORMAL");
  sqlite3_stmt* select = raw.Prepare("SELECT type, data FROM vals WHERE key = ?1 AND folded = ?2");
  for (auto _ : state) {
    sqlite3_bind_int64(select, 1, raw.KeyId);
    sqlite3_bind_blob(select, 2, raw.Folded.data(), static_cast<int>(raw.Folded.size()), SQLITE_STATIC);
    if (sqlite3_step(select) != SQLITE_ROW) state.SkipWithError("select failed");
    benchmark::DoNotOptimize(sqlite3_column_blob(select, 1));
    sqlite3_reset(select);
  }
  sqlite3_finalize(select);
}
BENCHMARK(RawIndexedSelect);

// Each iteration walks the whole path again from the hive and then looks up the value.
void RetriveKeyAndValue(benchmark::State& state) {
  Machine machine;
  for (auto _ : state) {
    RegistryKey key;
    key.RetriveKey(kPath);
    benchmark::DoNotOptimize(key.RetriveValue("contigfileallocsize"));
  }
}
BENCHMARK(RetriveKeyAndValue);

// The same lookups in one read transaction: each name of the path below its
// parent, then every value of the last key.
void RawKeyWalk(benchmark::State& state) {
  Machine machine;
  RawRegistry raw(machine, "NORMAL");
  sqlite3_stmt* find = raw.Prepare("SELECT id FROM keys WHERE parent = ?1 AND folded = ?2");
  sqlite3_stmt* values = raw.Prepare("SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY id");
  std::vector<std::string> folded;
  // Folded once, before timing; the hive name is left out because the walk starts at its row.
  for (size_t i = 1; i < kPath.size(); ++i) folded.push_back(platform::FoldName(kPath[i]));
  for (auto _ : state) {
    // A deferred BEGIN makes every lookup of the iteration share one read transaction.
    sqlite3_exec(raw.Db, "BEGIN", nullptr, nullptr, nullptr);
    int64_t id = kLocalMachineRow;
    for (const std::string& name : folded) {
      sqlite3_bind_int64(find, 1, id);
      sqlite3_bind_blob(find, 2, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
      if (sqlite3_step(find) != SQLITE_ROW) state.SkipWithError("lookup failed");
      id = sqlite3_column_int64(find, 0);
      sqlite3_reset(find);
    }
    sqlite3_bind_int64(values, 1, id);
    // Reads every value of the last key, touching each one's name and data.
    while (sqlite3_step(values) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_blob(values, 0));
      benchmark::DoNotOptimize(sqlite3_column_blob(values, 2));
    }
    sqlite3_reset(values);
    sqlite3_exec(raw.Db, "COMMIT", nullptr, nullptr, nullptr);
  }
  sqlite3_finalize(find);
  sqlite3_finalize(values);
}
BENCHMARK(RawKeyWalk);

}  // namespace
