// The record store: records by id in a store folder, one open at a time,
// serialised between processes by the lock file beside the folder.
#pragma once

#include "XFileSystem/XBinaryTree.h"
#include "XFileSystem/XFileSystem.h"
#include "XFileSystem/XIDBase.h"
#include "XFunc/ControlAccess.h"

#include <cstdint>
#include <string>
#include <vector>

class XFSWrapper : public ControlAccess {
 public:
  // State: a record open by id, by name, or none.
  static constexpr uint8_t kOpenByID = 0;
  static constexpr uint8_t kOpenByName = 1;
  static constexpr uint8_t kClosed = 3;

  // Keeps the lock from its construction to its end across several record
  // operations, so that other processes see them as one step: taking a new
  // record id, creating, writing and closing the record, or reading one
  // record after another. Holds nest with those of the operations; the lock
  // goes with the last of them. What the store's parts read is looked at
  // again at the start of the outermost hold and served from memory within
  // it.
  class Hold {
   public:
    explicit Hold(XFSWrapper& store) : Store(store) { Store.Acquire(); }
    ~Hold() { Store.Release(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    XFSWrapper& Store;
  };

  // Closes whatever record is still open when the scope ends, dropping what
  // was given to WriteRecord and not yet written: the way out of a record
  // operation that failed. An operation that succeeds closes its record
  // itself with CloseRecord.
  class ClosingScope {
   public:
    explicit ClosingScope(XFSWrapper& store) : Store(store) {}
    ~ClosingScope() { Store.DropRecord(); }
    ClosingScope(const ClosingScope&) = delete;
    ClosingScope& operator=(const ClosingScope&) = delete;

   private:
    XFSWrapper& Store;
  };

  // folder without a trailing separator; its lock file is folder + "lock".
  // Each hold that begins when none is held looks whether the store in the
  // folder is still the one mounted; when another process put a new one in
  // its place (a Delete-all), that one is mounted instead, under the lock,
  // before any record is read or written, and the store held so far is
  // closed. A new store that cannot be mounted fails the hold with its code
  // and leaves the old one mounted, to be looked at again by the next hold.
  // Without a lock file the look is taken all the same.
  // A record that does not read back whole from its clusters, or that runs
  // through a cluster of a record before it, is taken out of use for good:
  // its entry is freed and its id never offered again, and its clusters
  // stay as they are, since a broken chain cannot tell which clusters are
  // its own. The cluster file is then kept from giving out any cluster that
  // a record still holds. So a data file cut short keeps the records it
  // still holds whole, and those it cut never come back holding another
  // record's bytes. The same is done before a record is created when fs was
  // cut while the store was mounted.
  XFSWrapper(const std::string& folder, uint8_t cacheMode, int bufferSize, int clusterSize,
             uint8_t levels);

  // True with a new empty record open for writing; false when the id holds a
  // record and failIfExists is set (that record is then open).
  bool CreateRecord(int id, int sizeHint, bool failIfExists);
  // True with the record open from its start; false when the id holds none.
  bool OpenRecord(int id);
  // The bytes delivered: at most length, at most what remains of the record.
  int ReadRecord(void* buffer, int length);
  // The bytes are gathered and written when the record is next read, closed
  // or flushed, each cluster once; a failure to write them shows there.
  bool WriteRecord(const void* data, int length);
  bool DeleteRecord();
  // Writes what the record still holds unwritten, and a new record's index
  // entry after its clusters; the record is closed and the lock given back
  // also when that fails, and a new record then was never stored.
  bool CloseRecord();
  int RecordCount();
  int NewRecordID();
  // Makes every file of the store changed since the last flush durable:
  // nothing to do when nothing changed. Throws 22 when the disk did not take
  // them.
  void Flush();

  int32_t CurrentCluster = -1;
  uint8_t State = kClosed;
  int32_t CurrentID = 0;
  std::string CurrentName;
  XFileSystem FileSystem;
  XBinaryTree NameTree;
  XIDBase IDBase;

 private:
  // One record operation's share of the lock, handed on to the record it
  // opens.
  class Operation {
   public:
    explicit Operation(XFSWrapper& store) : Store(store) { Store.Acquire(); }
    ~Operation() {
      if (!Kept) Store.Release();
    }
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;
    void KeepForRecord();

   private:
    XFSWrapper& Store;
    bool Kept = false;
  };

  // The holds of the lock: Hold objects, operations and the open record.
  int Holds = 0;
  bool RecordHolds = false;
  // The open record is new: its clusters are gathered in the cluster file
  // and its index entry not yet written.
  bool Creating = false;
  std::vector<uint8_t> Unwritten;

  // The constructor's arguments, for mounting the store that takes the
  // folder's place.
  std::string Folder;
  uint8_t MountCacheMode;
  int MountBufferSize;
  int MountClusterSize;
  uint8_t MountLevels;

  void Acquire();
  bool Release();
  void Remount();
  void Reconcile();
  void Retire(int id);
  void ReleaseRecordHold();
  void Forget();
  void WriteUnwritten();
  // Writes the unwritten bytes, and a new record with its index entry.
  void Settle();
  void FreeOpenRecord();
  // Forgets the open record and its unwritten bytes; the result of giving
  // back the lock when nothing holds it any more.
  bool Close() noexcept;
  void DropRecord() noexcept;
};
