// The registry's store: one SQLite connection per process to the machine's
// registry.db, its cached statements, what its reads gave and the table of
// open key handles.
#pragma once

#include "RegistryMemo.h"

#include <win/registry.h>

#include <sqlite3.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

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

class Statement;
using StatementList = std::vector<Statement*>;

// A cached prepared statement, reset and cleared whenever it is taken. Each
// one enters the store's list as it is declared, with its text, so that a
// statement is named, prepared and finished from that one declaration.
class Statement {
 public:
  Statement(StatementList& list, const char* sql) : Sql(sql) { list.push_back(this); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  int Prepare(sqlite3* db);
  void Finalize();
  // Forgets a statement of a connection this process must not touch.
  void Abandon() {
    Stmt = nullptr;
    Taken = false;
  }
  // Ready for new bindings.
  sqlite3_stmt* Take();
  // Ends the statement's reading, if it was taken since the last reset;
  // every call does this for every statement.
  void Reset() {
    if (Taken) ResetTaken();
  }
  // Steps it once, bound as read says, and copies the row it gives out.
  int Step(const ReadOf& read, Row& row);

 private:
  void ResetTaken();

  const char* Sql;
  sqlite3_stmt* Stmt = nullptr;
  bool Taken = false;
};

class Store {
 public:
  Store();
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Serialises every registry call of the process.
  std::mutex Lock;

  // Starts over when another machine has been selected or the process has
  // forked. Call first, under Lock.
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

  // Transactions: a write takes the database's write lock at once, and only
  // on the file that the machine's path names. A call that only reads
  // reads in a transaction of its own (its one statement's, or BeginRead's
  // for several), which ends before the call returns (Finish): a snapshot
  // kept between calls would pin the log, and a process that stays idle
  // would keep every checkpoint from ever starting it over.
  LONG BeginWrite();
  LONG BeginRead();
  LONG Commit();
  void Rollback();
  // Makes every commit so far durable; call right after a statement has
  // read the database, so that commits of other processes are known.
  LONG Flush();

  // Where a read's row may come from: memory while the database is
  // unchanged, or the database itself, for a read that must also bring in
  // what other processes have committed.
  enum class Source { Remembered, Fresh };
  // Steps a read statement, bound as read says (its Statement is set here),
  // and gives its row, valid until the next Read. Within a write the
  // database is always asked.
  LONG Read(Statement& statement, ReadOf read, const Row*& row, Source source = Source::Remembered);
  // Ends every statement and any transaction a call left open.
  void Finish();

  sqlite3* Db = nullptr;

 private:
  // Before the statements, which enter it as they are built.
  StatementList Statements;

 public:
  // Each read of a call is one statement that also says whether the key
  // itself still exists (no row when it is gone), so there is no second look
  // for ERROR_KEY_DELETED. None needs a temporary table.
  // Each read statement gives at most one row.
  Statement KeyAlive{Statements, "SELECT 1 FROM keys WHERE id = ?1"};
  Statement FindKey{Statements, "SELECT id FROM keys WHERE parent = ?1 AND folded = ?2"};
  // (id, folded) -> id, subkey id or null
  Statement FindSubkey{Statements,
                       "SELECT k.id, (SELECT c.id FROM keys c WHERE c.parent = ?1 AND c.folded = ?2)"
                       " FROM keys k WHERE k.id = ?1"};
  Statement InsertKey{Statements, "INSERT INTO keys(parent, name, folded) VALUES (?1, ?2, ?3)"};
  Statement DeleteKey{Statements, "DELETE FROM keys WHERE id = ?1"};
  // (id) -> id, subkeys, longest subkey, values, longest value name, largest data
  Statement KeyInfo{Statements,
                    "SELECT k.id,"
                    " (SELECT count(*) FROM keys WHERE parent = ?1),"
                    " (SELECT coalesce(max(length(name)), 0) FROM keys WHERE parent = ?1),"
                    " (SELECT count(*) FROM vals WHERE key = ?1),"
                    " (SELECT coalesce(max(length(name)), 0) FROM vals WHERE key = ?1),"
                    " (SELECT coalesce(max(length(data)), 0) FROM vals WHERE key = ?1)"
                    " FROM keys k WHERE k.id = ?1"};
  // (id, offset) -> id, name or null
  Statement SubkeyAt{Statements,
                     "SELECT k.id, (SELECT name FROM keys WHERE parent = ?1 ORDER BY folded LIMIT 1 OFFSET ?2)"
                     " FROM keys k WHERE k.id = ?1"};
  // (id, offset) -> id, name or null, type, data
  Statement ValueAt{Statements,
                    "SELECT k.id, v.name, v.type, v.data FROM keys k LEFT JOIN vals v ON v.id ="
                    " (SELECT id FROM vals WHERE key = ?1 ORDER BY id LIMIT 1 OFFSET ?2) WHERE k.id = ?1"};
  // (id, folded) -> id, type or null, data
  Statement FindValue{Statements,
                      "SELECT k.id, v.type, v.data FROM keys k LEFT JOIN vals v ON v.key = ?1 AND v.folded = ?2"
                      " WHERE k.id = ?1"};
  // Changes nothing when the value already holds this type and data.
  Statement UpdateValue{Statements,
                        "UPDATE vals SET type = ?1, data = ?2 WHERE key = ?3 AND folded = ?4"
                        " AND (type IS NOT ?1 OR data IS NOT ?2)"};
  Statement HasValue{Statements, "SELECT 1 FROM vals WHERE key = ?1 AND folded = ?2"};
  Statement InsertValue{Statements, "INSERT INTO vals(key, name, folded, type, data) VALUES (?1, ?2, ?3, ?4, ?5)"};
  Statement DeleteValue{Statements, "DELETE FROM vals WHERE key = ?1 AND folded = ?2"};
  Statement DeleteValues{Statements, "DELETE FROM vals WHERE key = ?1"};
  Statement HasSubkeys{Statements, "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1"};
  Statement Begin{Statements, "BEGIN"};
  Statement BeginImmediate{Statements, "BEGIN IMMEDIATE"};
  Statement CommitTx{Statements, "COMMIT"};
  Statement RollbackTx{Statements, "ROLLBACK"};

 private:
  void Disconnect();
  LONG CreateSchema();
  LONG PrepareAll();
  // ERROR_REGISTRY_IO_FAILED unless the machine's path still names the file
  // this connection opened, and, for a write, one its owner may write.
  LONG CheckFile(bool writing);

  uint64_t Generation = 0;
  bool Administrator = true;
  std::string Path;
  dev_t Device = 0;
  ino_t Inode = 0;
  // Set once the database has failed for good (removed or replaced while
  // open); every later call of this machine gets it.
  LONG Broken = ERROR_SUCCESS;
  // What RegFlushKey must sync: whether another connection may have
  // committed since the last sync (judged by the data version, which moves
  // with every commit of any connection), and the count of rows this
  // connection had changed at that sync.
  unsigned DataVersion();
  bool Unsynced = true;
  unsigned SeenVersion = 0;
  sqlite3_int64 SyncedChanges = 0;
  std::unordered_map<uintptr_t, OpenKey> Handles;
  uintptr_t NextHandle = 0x1000;
  // Whether the call holds the write lock.
  bool Writing = false;
  ReadMemo Memo;
  Row Fresh;
};

Store& TheStore();

}  // namespace platform::registry
