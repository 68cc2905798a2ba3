// The cluster file: variable-length chained files inside the data file fs of
// a store folder, in clusters of 2^k × BaseClusterSize data bytes.
#pragma once

#include "XFileSystem/StoreFile.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The 20-byte header in front of every cluster's data area.
struct ClusterHeader {
  static constexpr int32_t kSize = 20;
  static constexpr uint8_t kUnsetClass = 255;
  static constexpr int32_t kNoCluster = -1;

  int32_t Used = 0;                      // data bytes held in this cluster
  uint8_t SizeClass = kUnsetClass;
  int32_t Previous = kNoCluster;         // none for the start cluster
  int32_t Next = kNoCluster;             // none for the last cluster
  int32_t Length = 0;                    // the chained file's length; kept right in the start cluster
};

// The run of fs that one cluster takes: its header and its whole data area.
struct ClusterSpan {
  int64_t Offset = 0;
  int64_t End = 0;
};

// Runs of fs taken by clusters, no two of them overlapping.
class ClusterSpans {
 public:
  bool Meets(const ClusterSpan& span) const;
  // Adds the runs when none of them meets a run held or another of them;
  // false, with nothing added, otherwise.
  bool AddAll(const std::vector<ClusterSpan>& spans);
  // The end of the last run; 0 when there is none.
  int64_t End() const;

 private:
  std::map<int64_t, int64_t> Runs;  // offset -> end
};

class XFileSystem {
 public:
  // Position of an open file: none open, or at its end.
  static constexpr int32_t kNoFile = -1;
  static constexpr int32_t kAtEnd = -2;

  // Mounts the store in folder (created files: fsclsize, fs, fsinf0 ..
  // fsinf<levels>). clusterSize -1 takes the geometry from the store; an
  // existing store's geometry always wins over the arguments, except that a
  // store whose creation never got as far as its geometry (an empty fsclsize
  // and no cluster) is created afresh. Every access goes straight to the
  // file, so each cache mode behaves as flushed and the buffer size is not
  // needed.
  XFileSystem(const std::string& folder, uint8_t cacheMode, int bufferSize, int clusterSize,
              uint8_t levels);
  XFileSystem(const XFileSystem&) = delete;
  XFileSystem& operator=(const XFileSystem&) = delete;
  XFileSystem(XFileSystem&&) = default;
  XFileSystem& operator=(XFileSystem&&) = default;

  int32_t NewFile(int sizeHint);
  bool OpenFile(int32_t startCluster);
  // Writes each cluster it touches once, header and data together.
  bool Write(const void* data, uint32_t length);
  // Delivers at most what remains of the open file from its position and
  // returns the count delivered; the rest of the buffer is left alone.
  uint32_t Read(void* buffer, uint32_t length);
  bool FreeFile();
  void CloseFile();
  // Makes the files changed since the last flush durable; false when the
  // disk did not take them.
  bool Flush();
  // Holds back what the following calls write to fs until WriteGathered,
  // so that a file written piece by piece puts each cluster into fs once;
  // DropGathered forgets it instead.
  void Gather();
  void WriteGathered();
  void DropGathered() noexcept;
  // Other processes may have changed the store since: the next allocation
  // looks at fs and the stacks again (see View), and the next read reads fs.
  void Forget() {
    Fresh = false;
    Cached.Bytes.clear();
  }

  // The clusters of the chained file at start, when it reads back whole
  // from them: its start header is one, every cluster's header and the data
  // bytes its length needs lie in fs, the clusters are linked both ways and
  // all but the last of those the length needs are full. Clusters linked on
  // beyond the length belong to it too, as far as their links hold. False
  // when it does not read back whole; a header that fs holds but does not
  // deliver fails with 17.
  bool ChainSpans(int32_t start, std::vector<ClusterSpan>& spans);
  // Once the clusters of every record are known: new clusters go behind
  // all of them, also where fs was cut short of a record's last cluster,
  // and every stack keeps only the clusters it can give out, with the
  // chains its allocation reclaims behind them, that lie whole in fs and
  // meet no record's cluster nor each other. A stack whose top word is
  // damaged stays as it is.
  void Reserve(const ClusterSpans& records);
  // fs is shorter than this object last saw it or made it: something cut it
  // while the store was mounted.
  bool Shrunk() const;
  // fs in folder is still the data file this object mounted: the store's
  // other open files were all opened after it, so a store put in the
  // folder's place during or after the mount shows here.
  bool InPlace(const std::string& folder) const;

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
  int32_t CurrentCluster = ClusterHeader::kNoCluster;
  ClusterHeader CurrentHeader;
  int32_t Position = kNoFile;
  int32_t StartCluster = ClusterHeader::kNoCluster;
  ClusterHeader StartHeader;
  uint8_t CacheMode;

 private:
  // A run of bytes of fs held in memory.
  struct Window {
    int64_t Offset = 0;
    std::vector<uint8_t> Bytes;
    int64_t End() const { return Offset + static_cast<int64_t>(Bytes.size()); }
    bool Holds(int64_t offset, size_t n) const {
      return !Bytes.empty() && offset >= Offset && offset + static_cast<int64_t>(n) <= End();
    }
    bool Meets(int64_t offset, size_t n) const {
      return !Bytes.empty() && offset <= End() && offset + static_cast<int64_t>(n) >= Offset;
    }
  };

  // NewFile and Write gather what they write and put it into fs at their
  // end; what they leave unwritten when they fail is dropped.
  class Batch {
   public:
    explicit Batch(XFileSystem& fs) : Fs(fs) { Fs.Gather(); }
    ~Batch() {
      if (!Committed) Fs.DropGathered();
    }
    void Commit() {
      Committed = true;
      Fs.WriteGathered();
    }

   private:
    XFileSystem& Fs;
    bool Committed = false;
  };

  // What the allocation needs, as this object last saw it and has changed
  // it since: the length of fs and each stack's top (-1 unknown). A top seen
  // as 0 is taken again while fs keeps its length: a stack that another
  // process filled meanwhile only means a cluster is not reused yet, while
  // a top above 0 is always read again, since using a cluster that another
  // process took would join two records.
  int64_t KnownLength = -1;
  std::vector<int32_t> KnownTops;
  bool Fresh = false;
  void View();

  // The end of the furthest cluster a record holds, as Reserve found it:
  // the allocation takes fs to reach at least that far.
  int64_t Reserved = 0;

  // fsclsize while its first content waits for the flush.
  StoreFile GeometryFile;
  // Bytes written in the batch and not yet in the file.
  Window Pending;
  // Bytes of fs read last, with up to kLargestRun read ahead behind them,
  // served again until this object writes or forgets: a record read piece by
  // piece costs one read of each of its clusters, and records read one after
  // the other share the reads of the clusters laid end to end.
  Window Cached;
  int Batches = 0;

  void Put(int64_t offset, const void* data, size_t n);
  bool HeaderAt(int64_t offset, ClusterHeader& header);
  bool FreeChainSpans(int32_t cluster, uint8_t sizeClass, const ClusterSpans& records,
                      std::vector<ClusterSpan>& spans);
  void KeepGivableClusters(uint8_t sizeClass, const ClusterSpans& records, ClusterSpans& given);
  void WritePending();
  bool Get(int64_t offset, void* buffer, size_t n, size_t ahead);
  int64_t DataLength() const;
  void ReadCurrentData(uint32_t offset, void* buffer, uint32_t n);
  void WriteDataAt(uint32_t offset, const void* data, uint32_t n);
  void Advance(uint32_t clusterSize, unsigned long line);
  void Extend();
  void NextOrExtend(uint32_t clusterSize);
  void StepOverBorder(uint32_t clusterSize);
  StoreFile& StackFile(uint8_t sizeClass, unsigned long line);
  int32_t StackTop(uint8_t sizeClass, unsigned long line);
  void SetStackTop(uint8_t sizeClass, int32_t top);
};
