// The record index: record id -> start cluster, with a stack of freed ids.
#pragma once

#include "XFileSystem/StoreFile.h"

#include <cstdint>
#include <string>

class XIDBase {
 public:
  // Opens or creates xidbata and xidrbata in folder; 3001 when either cannot
  // be had or does not hold a well-formed table.
  explicit XIDBase(const std::string& folder);
  ~XIDBase();
  XIDBase(const XIDBase&) = delete;
  XIDBase& operator=(const XIDBase&) = delete;

  // True when the record was appended, false when it overwrote one in place.
  bool SetRecord(uint32_t id, int32_t startCluster, int32_t nameNode);
  // The record's NameNode (flag set) or StartCluster; -1 for no such id.
  int32_t GetRecord(uint32_t id, bool nameNode);
  int32_t LastID();
  bool FreeID(uint32_t id);
  int32_t RecordCount();
  int32_t FreeCount();
  int32_t NextFreeID();

  StoreFile IDFile;
  StoreFile FreeIDFile;

 private:
  int64_t IDFileSize();
  int32_t ReadWord(FILE* file, int64_t offset);
  void WriteWords(FILE* file, int64_t offset, const int32_t* words, size_t count);
};
