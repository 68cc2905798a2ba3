#include "XFileSystem/XFSWrapper.h"

#include "XFileSystem/ScopeExit.h"

#include <climits>

namespace {
// Where a flush that the disk does not take is reported.
constexpr unsigned long kFlushFailedLine = 530;
}  // namespace

XFSWrapper::XFSWrapper(const std::string& folder, uint8_t cacheMode, int bufferSize,
                       int clusterSize, uint8_t levels)
    : ControlAccess(folder + "lock", 0),
      FileSystem(folder, cacheMode, bufferSize, clusterSize, levels),
      NameTree(folder),
      IDBase(folder) {}

void XFSWrapper::Acquire() {
  if (Holds++ == 0) Lock(1);
}

bool XFSWrapper::Release() {
  if (--Holds == 0) return Unlock();
  return true;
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

// The id's record is looked for, freed and the new one created and indexed
// under one hold of the lock.
bool XFSWrapper::CreateRecord(int id, int sizeHint, bool failIfExists) {
  Operation operation(*this);
  if (OpenRecord(id)) {
    if (failIfExists) {
      // The record stays open as found, without the lock.
      ReleaseRecordHold();
      return false;
    }
    WriteUnwritten();
    FreeOpenRecord();
  }
  const int32_t start = FileSystem.NewFile(sizeHint);
  IDBase.SetRecord(static_cast<uint32_t>(id), start, -1);
  CurrentCluster = start;
  State = kOpenByID;
  CurrentID = id;
  operation.KeepForRecord();
  return true;
}

void XFSWrapper::WriteUnwritten() {
  if (Unwritten.empty()) return;
  std::vector<uint8_t> bytes;
  bytes.swap(Unwritten);
  FileSystem.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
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
  WriteUnwritten();
  FreeOpenRecord();
  return true;
}

bool XFSWrapper::Close() noexcept {
  Unwritten.clear();
  FileSystem.CloseFile();
  State = kClosed;
  if (RecordHolds) {
    RecordHolds = false;
    --Holds;
  }
  return Holds == 0 ? Unlock() : true;
}

void XFSWrapper::DropRecord() noexcept {
  if (State != kClosed || !Unwritten.empty()) Close();
}

bool XFSWrapper::CloseRecord() {
  bool released = true;
  {
    const ScopeExit closing([&] { released = Close(); });
    WriteUnwritten();
  }
  return released;
}

int XFSWrapper::RecordCount() { return IDBase.RecordCount(); }

int XFSWrapper::NewRecordID() { return IDBase.NextFreeID(); }

void XFSWrapper::Flush() {
  WriteUnwritten();
  const bool clusters = FileSystem.Flush();
  const bool names = NameTree.Flush();
  if (!IDBase.Flush() || !clusters || !names) StoreWriteFailed(kFlushFailedLine);
}
