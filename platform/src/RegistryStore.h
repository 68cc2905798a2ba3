// The registry's store: one SQLite connection per process to the machine's
// registry.db, its cached statements and the table of open key handles.
#pragma once

#include <win/registry.h>

#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <unordered_map>

#include <sys/types.h>

namespace platform::registry {

// Index of a root in the store; its row id is the index + 1.
enum Root : int { kClassesRoot, kCurrentUser, kLocalMachine, kUsers, kCurrentConfig, kDynData, kRootCount };

// A key as a handle sees it.
struct OpenKey {
  int64_t Id = 0;
  int RootIndex = 0;
  REGSAM Access = 0;
};

// A cached prepared statement, reset and cleared whenever it is taken.
class Statement {
 public:
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  int Prepare(sqlite3* db, const char* sql);
  void Finalize();
  // Forgets a statement of a connection this process must not touch.
  void Abandon() { Stmt = nullptr; }
  // Ready for new bindings.
  sqlite3_stmt* Take();
  // Ends the statement's reading, so the connection holds no snapshot open.
  void Reset();

 private:
  sqlite3_stmt* Stmt = nullptr;
};

class Store {
 public:
  // Serialises every registry call of the process.
  std::mutex Lock;

  // Starts over when another machine has been selected. Call first, under Lock.
  void Sync();
  // Opens (and, the first time, creates) the database; a Win32 code.
  LONG Connect();

  // The key behind a handle, predefined roots included; false for an
  // unknown handle.
  bool Resolve(HKEY handle, OpenKey& key) const;
  HKEY AddHandle(const OpenKey& key);
  bool RemoveHandle(HKEY handle);

  // Whether accounts of this machine may write below the root.
  bool MayWrite(int rootIndex) const { return Administrator || rootIndex != kLocalMachine; }

  // A Win32 code for an SQLite result.
  static LONG Code(int rc);

  // Transactions: a write takes the database's write lock at once.
  LONG BeginWrite();
  LONG BeginRead();
  LONG Commit();
  void Rollback();
  // Ends every statement and any transaction a call left open.
  void Finish();

  sqlite3* Db = nullptr;
  // The process that opened Db: a forked child opens a connection of its own.
  pid_t Owner = 0;

  Statement KeyAlive;       // (id)
  Statement FindKey;        // (parent, folded) -> id
  Statement FindSubkey;     // (id, folded) -> id, subkey id or null
  Statement InsertKey;      // (parent, name, folded)
  Statement DeleteKey;      // (id)
  Statement KeyInfo;        // (id) -> subkeys, longest subkey, values, longest name, largest data
  Statement SubkeyAt;       // (id, offset) -> id, name or null
  Statement ValueAt;        // (id, offset) -> id, name or null, type, data
  Statement FindValue;      // (id, folded) -> id, type or null, data
  Statement UpdateValue;    // (type, data, key, folded)
  Statement InsertValue;    // (key, name, folded, type, data)
  Statement DeleteValue;    // (key, folded)
  Statement DeleteValues;   // (key)
  Statement HasSubkeys;     // (parent)
  Statement Begin;
  Statement BeginImmediate;
  Statement CommitTx;
  Statement RollbackTx;

 private:
  void Disconnect();
  std::array<Statement*, 18> All();
  LONG CreateSchema();
  LONG PrepareAll();

  uint64_t Generation = 0;
  bool Administrator = true;
  std::unordered_map<uintptr_t, OpenKey> Handles;
  uintptr_t NextHandle = 0x1000;
};

Store& TheStore();

}  // namespace platform::registry
