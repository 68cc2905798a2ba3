// The registry's hot paths beside plain SQLite doing comparable work, with the
// same journal (WAL) and sync (FULL) settings as the registry store.
#include "RegProcessor/RegProcessor.h"
#include "support/TestMachine.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

using velmora::test::TestMachine;

const std::vector<std::string> kPath = {"HKEY_LOCAL_MACHINE", "SYSTEM",     "CurrentControlSet", "Control",
                                        "Session Manager",    "Memory Management", "PrefetchParameters", "Velmora"};

void RetriveKeyAndValue(benchmark::State& state) {
  TestMachine machine;
  {
    RegistryKey key;
    key.RetriveKey(kPath);
    for (const char* name : {"EnablePrefetcher", "EnableSuperfetch", "ContigFileAllocSize"}) {
      RegistryKeyValue value;
      value.Name = name;
      SetRegistryValueType(value.Type, REG_DWORD);
      value.Data = {3, 0, 0, 0};
      SetRegistryKeyValue(key.Info, value);
    }
  }
  for (auto _ : state) {
    RegistryKey key;
    key.RetriveKey(kPath);
    benchmark::DoNotOptimize(key.RetriveValue("contigfileallocsize"));
  }
}
BENCHMARK(RetriveKeyAndValue);

void SetDwordValue(benchmark::State& state) {
  TestMachine machine;
  HKEY key = nullptr;
  RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Velmora", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                  nullptr, &key, nullptr);
  DWORD number = 0;
  for (auto _ : state) {
    ++number;
    if (RegSetValueExA(key, "Counter", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number) !=
        ERROR_SUCCESS)
      state.SkipWithError("RegSetValueExA failed");
  }
  RegCloseKey(key);
}
BENCHMARK(SetDwordValue);

// One read call, beside the indexed select below.
void QueryDwordValue(benchmark::State& state) {
  TestMachine machine;
  HKEY key = nullptr;
  RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Velmora", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                  nullptr, &key, nullptr);
  const DWORD stored = 3;
  RegSetValueExA(key, "Counter", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&stored), sizeof stored);
  for (auto _ : state) {
    DWORD number = 0;
    DWORD size = sizeof number;
    if (RegQueryValueExA(key, "counter", nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size) != ERROR_SUCCESS)
      state.SkipWithError("RegQueryValueExA failed");
    benchmark::DoNotOptimize(number);
  }
  RegCloseKey(key);
}
BENCHMARK(QueryDwordValue);

// A plain table with an index, in a temporary folder of its own.
class RawTable {
 public:
  RawTable() {
    sqlite3_open((Machine.Root / "raw.db").c_str(), &Db);
    sqlite3_exec(Db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                 "CREATE TABLE t(id INTEGER PRIMARY KEY, k INTEGER NOT NULL, v BLOB NOT NULL);"
                 "CREATE INDEX t_by_k ON t(k);",
                 nullptr, nullptr, nullptr);
  }
  ~RawTable() { sqlite3_close(Db); }
  TestMachine Machine;
  sqlite3* Db = nullptr;
};

void RawInsertTransaction(benchmark::State& state) {
  RawTable table;
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(table.Db, "INSERT INTO t(k, v) VALUES (?1, ?2)", -1, &insert, nullptr);
  int64_t k = 0;
  const DWORD number = 7;
  for (auto _ : state) {
    sqlite3_exec(table.Db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_bind_int64(insert, 1, ++k);
    sqlite3_bind_blob(insert, 2, &number, sizeof number, SQLITE_STATIC);
    if (sqlite3_step(insert) != SQLITE_DONE) state.SkipWithError("insert failed");
    sqlite3_reset(insert);
    sqlite3_exec(table.Db, "COMMIT", nullptr, nullptr, nullptr);
  }
  sqlite3_finalize(insert);
}
BENCHMARK(RawInsertTransaction);

void RawIndexedSelect(benchmark::State& state) {
  RawTable table;
  sqlite3_exec(table.Db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(table.Db, "INSERT INTO t(k, v) VALUES (?1, x'03000000')", -1, &insert, nullptr);
  for (int64_t k = 0; k < 1000; ++k) {
    sqlite3_bind_int64(insert, 1, k);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(table.Db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(table.Db, "SELECT v FROM t WHERE k = ?1", -1, &select, nullptr);
  int64_t k = 0;
  for (auto _ : state) {
    sqlite3_bind_int64(select, 1, k++ % 1000);
    if (sqlite3_step(select) != SQLITE_ROW) state.SkipWithError("select failed");
    benchmark::DoNotOptimize(sqlite3_column_blob(select, 0));
    sqlite3_reset(select);
  }
  sqlite3_finalize(select);
}
BENCHMARK(RawIndexedSelect);

}  // namespace
