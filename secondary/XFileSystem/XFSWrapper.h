// The record store: records by id in a store folder, one open at a time,
// serialised between processes by the lock file beside the folder.
#pragma once

#include "XFileSystem/XBinaryTree.h"
#include "XFileSystem/XFileSystem.h"
#include "XFileSystem/XIDBase.h"
#include "XFunc/ControlAccess.h"

#include <cstdint>
#include <string>

class XFSWrapper : public ControlAccess {
 public:
  // folder without a trailing separator; its lock file is folder + "lock".
  XFSWrapper(const std::string& folder, uint8_t cacheMode, int bufferSize, int clusterSize,
             uint8_t levels);

  // True with a new empty record open for writing; false when the id holds a
  // record and failIfExists is set (that record is then open).
  bool CreateRecord(int id, int sizeHint, bool failIfExists);
  // True with the record open from its start; false when the id holds none.
  bool OpenRecord(int id);
  // The bytes delivered: at most length, at most what remains of the record.
  int ReadRecord(void* buffer, int length);
  bool WriteRecord(const void* data, int length);
  bool DeleteRecord();
  bool CloseRecord();
  int RecordCount();
  int NewRecordID();

  int32_t CurrentCluster = -1;
  uint8_t State = 3;  // 0 open by id, 1 open by name, 3 nothing open
  int32_t CurrentID = 0;
  std::string CurrentName;
  XFileSystem FileSystem;
  XBinaryTree NameTree;
  XIDBase IDBase;
};
