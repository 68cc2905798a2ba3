// The cluster file: variable-length chained files inside the data file fs of
// a store folder, in clusters of 2^k × BaseClusterSize data bytes.
#pragma once

#include "XFileSystem/StoreFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The 20-byte header in front of every cluster's data area.
struct ClusterHeader {
  int32_t Used = 0;          // data bytes held in this cluster
  uint8_t SizeClass = 255;   // 255: unset
  int32_t Previous = -1;     // -1 for the start cluster
  int32_t Next = -1;         // -1 for the last cluster
  int32_t Length = 0;        // the chained file's length; kept right in the start cluster
};

class XFileSystem {
 public:
  // Mounts the store in folder (created files: fsclsize, fs, fsinf0 ..
  // fsinf<levels>). clusterSize -1 takes the geometry from the store; an
  // existing store's geometry always wins over the arguments. Every access
  // goes straight to the file, so each cache mode behaves as flushed and the
  // buffer size is not needed.
  XFileSystem(const std::string& folder, uint8_t cacheMode, int bufferSize, int clusterSize,
              uint8_t levels);
  ~XFileSystem();
  XFileSystem(const XFileSystem&) = delete;
  XFileSystem& operator=(const XFileSystem&) = delete;

  int32_t NewFile(int sizeHint);
  bool OpenFile(int32_t startCluster);
  bool Write(const void* data, uint32_t length);
  // Delivers at most what remains of the open file from its position and
  // returns the count delivered; the rest of the buffer is left alone.
  uint32_t Read(void* buffer, uint32_t length);
  bool FreeFile();
  void CloseFile();

  uint32_t ClusterSize(uint8_t sizeClass) const;
  uint8_t SizeClassFor(uint32_t size) const;
  void PushFreeCluster(int32_t offset, uint8_t sizeClass);
  int32_t PopFreeCluster(uint8_t sizeClass);
  int32_t AllocateCluster();
  void WriteHeader(const ClusterHeader& header, int32_t offset);
  ClusterHeader& ReadHeader(ClusterHeader& header, int32_t offset);
  void ReadData(void* buffer);
  void WriteData(const void* data, uint32_t n);
  static void CopyBytes(void* destination, const void* source, uint32_t n);

  int32_t BaseClusterSize;
  uint8_t Levels;
  StoreFile DataFile;
  std::vector<StoreFile> FreeListFiles;
  int32_t CurrentCluster = -1;
  ClusterHeader CurrentHeader;
  int32_t Position = -1;  // -1 no file open, -2 at the end
  int32_t StartCluster = -1;
  ClusterHeader StartHeader;
  uint8_t CacheMode;

 private:
  // The used bytes of the cluster read last, kept while its file stays open
  // and nothing is written, so that a record read piece by piece costs one
  // read of each of its clusters.
  std::vector<uint8_t> ClusterBytes;
  int32_t ClusterBytesOf = -1;

  void ReadDataAt(uint32_t offset, void* buffer, uint32_t n);
  void ReadCurrentData(uint32_t offset, void* buffer, uint32_t n);
  void ForgetClusterBytes() { ClusterBytesOf = -1; }
  void WriteDataAt(uint32_t offset, const void* data, uint32_t n);
  void Advance(uint32_t clusterSize, unsigned long line);
  void Extend();
  void NextOrExtend(uint32_t clusterSize);
  void StepOverBorder(uint32_t clusterSize);
  FILE* StackFile(uint8_t sizeClass, unsigned long line);
  int32_t StackTop(FILE* stack, unsigned long line);
  void SetStackTop(FILE* stack, int32_t top);
};
