// The history of snapshots: events kept as records 1, 2, 3, ... of one record
// store, each record starting with a deleted word and a time.
#pragma once

#include "XFileSystem/XFSWrapper.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class GHistory {
 public:
  // The header of anything kept in the history; the payload after the
  // header is written and read by the object itself.
  class HistoryObject {
   public:
    virtual void Write(XFSWrapper& store) = 0;
    virtual void Read(XFSWrapper& store) = 0;

    uint8_t Found = 0;     // 1 when the last read found an event
    int32_t Deleted = 0;   // the record's first word; 0 for a live event
    int32_t Time = 0;      // seconds since 1970-01-01 UTC
    int32_t RecordID = 0;  // the record the event was read from
  };

  // Keeps the mounted store held while it lives, so that the events read
  // meanwhile come from one state of the store, which is looked at for what
  // other processes changed once instead of at every event. Nothing when no
  // store is mounted: the readings then fail as they would.
  class Listing {
   public:
    explicit Listing(GHistory& history);

   private:
    std::optional<XFSWrapper::Hold> Held;
  };

  // Mounts the store in path (no trailing separator); the folder must exist.
  GHistory(const std::string& path, int clusterSize);
  GHistory(const GHistory&) = delete;
  GHistory& operator=(const GHistory&) = delete;

  // Stores the event as a new record: the id is taken and the record
  // created, written and closed under one hold of the store's lock, so that
  // processes storing at once never take the same id. A record already
  // under the new id is never overwritten. A failure of the store is thrown
  // with the record closed; a record left incomplete is passed over by every
  // later reading.
  void AddEvent(HistoryObject& event);
  // Makes what the store wrote since the last flush durable (nothing to do
  // when nothing changed); the store's code 22 when the disk did not take it.
  void Flush();
  // Fill the live event with the lowest id, or the next one after the last
  // found; Found stays 0 when there is none. Records that cannot be read
  // back whole are passed over.
  void GetFirstEvent(HistoryObject& event);
  void GetNextEvent(HistoryObject& event);
  // Fills the event stored under id; throws NoEvent when there is none or it
  // cannot be read back whole.
  void GetEvent(int id, HistoryObject& event);
  // Deletes every event and starts an empty store, which takes the old one's
  // place whole (a kill at any moment leaves one or the other). When the old
  // store cannot be replaced it stays mounted and "History cannot be cleared"
  // is thrown; a failure to make the fresh store is thrown as it is. Store is
  // null afterwards only when no store in the folder can be mounted.
  void Clear();

  // Reads exactly length bytes of the open record, or throws the damaged-
  // record text when the record ends before them.
  static void ReadWhole(XFSWrapper& store, void* buffer, int length);
  // Thrown by ReadWhole: the record holds fewer bytes than its content says.
  static const char* const DamagedRecord;
  // Thrown by GetEvent: "History event doesn't exist". Its catchers tell it
  // from the store's other failures by this address, never by its text.
  static const char* const NoEvent;

  std::unique_ptr<XFSWrapper> Store;  // null only when a Clear left no store that mounts
  int32_t Cursor;
  std::string Path;
  int32_t ClusterSize;

 private:
  XFSWrapper& MountedStore();
  void FindFromCursor(HistoryObject& event);
};
