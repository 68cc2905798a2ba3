#include "XFileSystem/XFSWrapper.h"

#include "XFileSystem/ScopeExit.h"

#include <climits>
#include <utility>

namespace {
// Where a flush that the disk does not take is reported.
constexpr unsigned long kFlushFailedLine = 530;
}  // namespace

XFSWrapper::XFSWrapper(const std::string& folder, uint8_t cacheMode, int bufferSize,
                       int clusterSize, uint8_t levels)
    : ControlAccess(folder + "lock", 0),
      FileSystem(folder, cacheMode, bufferSize, clusterSize, levels),
      NameTree(folder),
      IDBase(folder),
      Folder(folder),
      MountCacheMode(cacheMode),
      MountBufferSize(bufferSize),
      MountClusterSize(clusterSize),
      MountLevels(levels) {
  Reconcile();
}

// Between two holds other processes may change the store, so what the
// store's parts know of it is looked at again once a hold begins, and so is
// which store stands in the folder. A record that CreateRecord left open
// without the lock keeps the store it was found in until it is closed.
void XFSWrapper::Acquire() {
  if (Holds++ != 0) return;
  Lock(1);
  Forget();
  if (State != kClosed || FileSystem.InPlace(Folder)) return;
  try {
    Remount();
  } catch (...) {
    Release();
    throw;
  }
}

// The new store's parts are taken over whole, or not at all.
void XFSWrapper::Remount() {
  XFileSystem fileSystem(Folder, MountCacheMode, MountBufferSize, MountClusterSize, MountLevels);
  XBinaryTree nameTree(Folder);
  XIDBase idBase(Folder);
  std::swap(FileSystem, fileSystem);
  std::swap(NameTree, nameTree);
  std::swap(IDBase, idBase);
  try {
    Reconcile();
  } catch (...) {
    std::swap(FileSystem, fileSystem);
    std::swap(NameTree, nameTree);
    std::swap(IDBase, idBase);
    throw;
  }
}

// Records are looked at in id order, so that of two records running through
// one cluster the older one stays.
void XFSWrapper::Reconcile() {
  const Hold hold(*this);
  ClusterSpans records;
  std::vector<ClusterSpan> chain;
  const int32_t count = IDBase.RecordCount();
  for (int32_t id = 1; id <= count; ++id) {
    const int32_t start = IDBase.GetRecord(static_cast<uint32_t>(id), false);
    if (start == -1) continue;
    if (!FileSystem.ChainSpans(start, chain) || !records.AddAll(chain)) Retire(id);
  }
  FileSystem.Reserve(records);
}

// A name node that cannot be found is no loss: the record is gone either way.
void XFSWrapper::Retire(int id) {
  const int32_t node = IDBase.GetRecord(static_cast<uint32_t>(id), true);
  if (node != -1) NameTree.RemoveAt(static_cast<uint32_t>(node));
  IDBase.RetireID(static_cast<uint32_t>(id));
}

bool XFSWrapper::Release() {
  if (--Holds != 0) return true;
  Forget();
  return Unlock();
}

void XFSWrapper::Forget() {
  FileSystem.Forget();
  IDBase.Forget();
}

void XFSWrapper::Operation::KeepForRecord() {
  Kept = true;
  Store.RecordHolds = true;
}

void XFSWrapper::ReleaseRecordHold() {
  if (!RecordHolds) return;
  RecordHolds = false;
  Release();
}

bool XFSWrapper::OpenRecord(int id) {
  Operation operation(*this);
  const int32_t start = IDBase.GetRecord(static_cast<uint32_t>(id), false);
  if (start == -1) return false;
  if (State != kClosed) throw 3003;
  FileSystem.OpenFile(start);
  CurrentCluster = start;
  State = kOpenByID;
  CurrentID = id;
  operation.KeepForRecord();
  return true;
}

// The id's record is looked for, freed and the new one created under one
// hold of the lock. The new record's clusters and its index entry are
// written when it is settled, the entry last: a record is in the store
// whole or not at all.
bool XFSWrapper::CreateRecord(int id, int sizeHint, bool failIfExists) {
  Operation operation(*this);
  Settle();
  // fs cut while the store was mounted leaves records pointing past it, as
  // at a mount.
  if (FileSystem.Shrunk()) Reconcile();
  if (OpenRecord(id)) {
    if (failIfExists) {
      // The record stays open as found, without the lock.
      ReleaseRecordHold();
      return false;
    }
    WriteUnwritten();
    FreeOpenRecord();
  }
  IDBase.CheckID(static_cast<uint32_t>(id));
  FileSystem.Gather();
  // A new file that cannot be made leaves nothing to settle: the record it
  // was to replace is freed, and its clusters must not be indexed again.
  int32_t start;
  try {
    start = FileSystem.NewFile(sizeHint);
  } catch (...) {
    FileSystem.DropGathered();
    throw;
  }
  Creating = true;
  CurrentCluster = start;
  State = kOpenByID;
  CurrentID = id;
  operation.KeepForRecord();
  return true;
}

// The bytes are written once, also when that fails; the buffer keeps its
// room for the next record.
void XFSWrapper::WriteUnwritten() {
  if (Unwritten.empty()) return;
  const ScopeExit written([this] { Unwritten.clear(); });
  FileSystem.Write(Unwritten.data(), static_cast<uint32_t>(Unwritten.size()));
}

void XFSWrapper::Settle() {
  WriteUnwritten();
  if (!Creating) return;
  Creating = false;
  FileSystem.WriteGathered();
  IDBase.SetRecord(static_cast<uint32_t>(CurrentID), CurrentCluster, -1);
}

int XFSWrapper::ReadRecord(void* buffer, int length) {
  WriteUnwritten();
  // A negative length would read as some four thousand million bytes.
  if (length <= 0) return 0;
  return static_cast<int>(FileSystem.Read(buffer, static_cast<uint32_t>(length)));
}

bool XFSWrapper::WriteRecord(const void* data, int length) {
  if (length <= 0) return true;
  // Without an open file, or beyond what a file can hold, the cluster file
  // refuses the write at once.
  const int64_t from = FileSystem.Position == XFileSystem::kAtEnd ? FileSystem.StartHeader.Length
                                                                  : FileSystem.Position;
  if (FileSystem.Position == XFileSystem::kNoFile ||
      from + static_cast<int64_t>(Unwritten.size()) + length > INT32_MAX) {
    WriteUnwritten();
    return FileSystem.Write(data, static_cast<uint32_t>(length));
  }
  const auto* bytes = static_cast<const uint8_t*>(data);
  Unwritten.insert(Unwritten.end(), bytes, bytes + length);
  return true;
}

void XFSWrapper::FreeOpenRecord() {
  if (State == kOpenByID) {
    const int32_t node = IDBase.GetRecord(static_cast<uint32_t>(CurrentID), true);
    if ((node != -1 && !NameTree.RemoveAt(static_cast<uint32_t>(node))) ||
        !IDBase.FreeID(static_cast<uint32_t>(CurrentID)))
      throw 3008;
  } else if (State == kOpenByName) {
    const int32_t id = NameTree.Find(CurrentName, true);
    if ((id != -1 && !IDBase.FreeID(static_cast<uint32_t>(id))) || !NameTree.Remove(CurrentName)) throw 3008;
  } else {
    throw 3005;
  }
  FileSystem.FreeFile();
  FileSystem.CloseFile();
  State = kClosed;
  ReleaseRecordHold();
}

bool XFSWrapper::DeleteRecord() {
  Operation operation(*this);
  Settle();
  FreeOpenRecord();
  return true;
}

bool XFSWrapper::Close() noexcept {
  Unwritten.clear();
  if (Creating) {
    Creating = false;
    FileSystem.DropGathered();
  }
  FileSystem.CloseFile();
  State = kClosed;
  if (RecordHolds) {
    RecordHolds = false;
    --Holds;
  }
  if (Holds != 0) return true;
  Forget();
  return Unlock();
}

void XFSWrapper::DropRecord() noexcept {
  if (State != kClosed || Creating || !Unwritten.empty()) Close();
}

bool XFSWrapper::CloseRecord() {
  bool released = true;
  {
    const ScopeExit closing([&] { released = Close(); });
    Settle();
  }
  return released;
}

int XFSWrapper::RecordCount() {
  Settle();
  if (Holds == 0) Forget();
  return IDBase.RecordCount();
}

int XFSWrapper::NewRecordID() {
  Settle();
  if (Holds == 0) Forget();
  return IDBase.NextFreeID();
}

void XFSWrapper::Flush() {
  Settle();
  const bool clusters = FileSystem.Flush();
  const bool names = NameTree.Flush();
  if (!IDBase.Flush() || !clusters || !names) StoreWriteFailed(kFlushFailedLine);
}
