#include "GHistory.h"

#include "StoreSwap.h"
#include "XFileSystem/StoreFile.h"
#include "XFileSystem/XFSWrapper.h"

#include <windows.h>

#include <ctime>

const char* const GHistory::NoEvent = "History event doesn't exist";

namespace {

const char* const kNoFirstCall = "Call GHistory::GetFirstEvent() first";
const char* const kEventExists = "History event already exists";
const char* const kNotCleared = "History cannot be cleared";
const char* const kNotMounted = "History store is not mounted";

int32_t ReadWord(XFSWrapper& store) {
  uint8_t word[4];
  GHistory::ReadWhole(store, word, 4);
  return LoadI32(word);
}

void WriteWord(XFSWrapper& store, int32_t value) {
  uint8_t word[4];
  StoreI32(word, value);
  store.WriteRecord(word, 4);
}

// The history's store in path: cache mode 1, no buffer, one size class.
std::unique_ptr<XFSWrapper> Mount(const std::string& path, int clusterSize) {
  return std::make_unique<XFSWrapper>(path, 1, 0, clusterSize, 0);
}

// The store in path, or null when it cannot be mounted.
std::unique_ptr<XFSWrapper> MountedOrNull(const std::string& path, int clusterSize) {
  try {
    return Mount(path, clusterSize);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

const char* const GHistory::DamagedRecord = "History event is damaged";

GHistory::GHistory(const std::string& path, int clusterSize)
    : Store(Mount(path, clusterSize)), Cursor(0), Path(path), ClusterSize(clusterSize) {}

GHistory::Listing::Listing(GHistory& history) {
  if (history.Store != nullptr) Held.emplace(*history.Store);
}

XFSWrapper& GHistory::MountedStore() {
  if (Store == nullptr) throw kNotMounted;
  return *Store;
}

void GHistory::ReadWhole(XFSWrapper& store, void* buffer, int length) {
  if (store.ReadRecord(buffer, length) != length) throw DamagedRecord;
}

void GHistory::AddEvent(HistoryObject& event) {
  XFSWrapper& store = MountedStore();
  const XFSWrapper::Hold hold(store);
  const XFSWrapper::ClosingScope closing(store);
  const int id = store.NewRecordID();
  // An id that already holds a record means the store's files disagree;
  // that record is a stored snapshot and stays as it is.
  if (!store.CreateRecord(id, 0, true)) throw kEventExists;
  event.Deleted = 0;
  WriteWord(store, 0);
  WriteWord(store, static_cast<int32_t>(std::time(nullptr)));
  event.Write(store);
  store.CloseRecord();
}

void GHistory::Flush() { MountedStore().Flush(); }

void GHistory::GetFirstEvent(HistoryObject& event) {
  event.Found = 0;
  Cursor = 1;
  FindFromCursor(event);
}

void GHistory::GetNextEvent(HistoryObject& event) {
  event.Found = 0;
  if (Cursor == 0) throw kNoFirstCall;
  FindFromCursor(event);
}

void GHistory::FindFromCursor(HistoryObject& event) {
  XFSWrapper& store = MountedStore();
  for (;; ++Cursor) {
    try {
      const XFSWrapper::ClosingScope closing(store);
      if (store.OpenRecord(Cursor)) {
        event.Deleted = ReadWord(store);
        if (event.Deleted != 0) continue;
        event.Time = ReadWord(store);
        event.Read(store);
        event.Found = 1;
        event.RecordID = Cursor;
        ++Cursor;
        return;
      }
    } catch (int) {
      // A record the store cannot deliver is passed over like a damaged one.
    } catch (const char* text) {
      if (text != DamagedRecord) throw;
    }
    if (store.RecordCount() < Cursor) return;
  }
}

void GHistory::GetEvent(int id, HistoryObject& event) {
  event.Found = 0;
  XFSWrapper& store = MountedStore();
  try {
    const XFSWrapper::ClosingScope closing(store);
    if (!store.OpenRecord(id)) throw NoEvent;
    event.Deleted = ReadWord(store);
    event.Time = ReadWord(store);
    event.Read(store);
  } catch (const char* text) {
    throw text == DamagedRecord ? NoEvent : text;
  }
  event.RecordID = id;
  event.Found = 1;
}

void GHistory::Clear() {
  // The old store is closed before its folder is set aside, and whichever
  // store then stands in the folder is mounted again.
  Store.reset();
  bool swapped;
  try {
    // Mounting the empty folder makes the fresh store's files.
    swapped = SwapInFreshStore(Path, [this](const std::string& folder) { Mount(folder, ClusterSize); });
  } catch (...) {
    // The failure of the fresh store is the one reported; the old store
    // stays mounted when it still can be.
    Store = MountedOrNull(Path, ClusterSize);
    throw;
  }
  Store = Mount(Path, ClusterSize);
  if (!swapped) throw kNotCleared;
}
