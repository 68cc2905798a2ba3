#include "XFileSystem/XFSWrapper.h"

XFSWrapper::XFSWrapper(const std::string& folder, uint8_t cacheMode, int bufferSize,
                       int clusterSize, uint8_t levels)
    : ControlAccess(folder + "lock", 0),
      FileSystem(folder, cacheMode, bufferSize, clusterSize, levels),
      NameTree(folder),
      IDBase(folder) {}

bool XFSWrapper::OpenRecord(int id) {
  Lock(1);
  const int32_t start = IDBase.GetRecord(static_cast<uint32_t>(id), false);
  if (start == -1) {
    Unlock();
    return false;
  }
  if (State != 3) {
    Unlock();
    throw 3003;
  }
  FileSystem.OpenFile(start);
  CurrentCluster = start;
  State = 0;
  CurrentID = id;
  return true;
}

bool XFSWrapper::CreateRecord(int id, int sizeHint, bool failIfExists) {
  Lock(1);
  if (OpenRecord(id)) {
    if (failIfExists) {
      Unlock();
      return false;
    }
    DeleteRecord();
  }
  const int32_t start = FileSystem.NewFile(sizeHint);
  IDBase.SetRecord(static_cast<uint32_t>(id), start, -1);
  CurrentCluster = start;
  State = 0;
  CurrentID = id;
  return true;
}

int XFSWrapper::ReadRecord(void* buffer, int length) {
  // A negative length would read as some four thousand million bytes.
  if (length <= 0) return 0;
  return static_cast<int>(FileSystem.Read(buffer, static_cast<uint32_t>(length)));
}

bool XFSWrapper::WriteRecord(const void* data, int length) {
  if (length <= 0) return true;
  return FileSystem.Write(data, static_cast<uint32_t>(length));
}

bool XFSWrapper::DeleteRecord() {
  if (State == 0) {
    const int32_t node = IDBase.GetRecord(static_cast<uint32_t>(CurrentID), true);
    if ((node != -1 && !NameTree.RemoveAt(static_cast<uint32_t>(node))) ||
        !IDBase.FreeID(static_cast<uint32_t>(CurrentID))) {
      Unlock();
      throw 3008;
    }
  } else if (State == 1) {
    const int32_t id = NameTree.Find(CurrentName, true);
    if ((id != -1 && !IDBase.FreeID(static_cast<uint32_t>(id))) || !NameTree.Remove(CurrentName)) {
      Unlock();
      throw 3008;
    }
  } else {
    Unlock();
    throw 3005;
  }
  FileSystem.FreeFile();
  Unlock();
  CloseRecord();
  return true;
}

bool XFSWrapper::CloseRecord() {
  FileSystem.CloseFile();
  State = 3;
  return Unlock();
}

int XFSWrapper::RecordCount() { return IDBase.RecordCount(); }

int XFSWrapper::NewRecordID() { return IDBase.NextFreeID(); }
