#include "XFileSystem/XFileSystem.h"

#include "ErrorLog/ErrorLog.h"
#include "XFunc/XFunc.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>

namespace {

const char* const kSource = "secondary\\XFileSystem\\XFileSystem";
const char* const kNotMounted = "Файловая система не может быть смонтирована";
const char* const kDamaged = "Файловая система повреждена";
const char* const kNoCluster = "Кластер не существует";
const char* const kSizeExceeded = "Размер кластера превышен";
const char* const kUnsetType = "Стартовый кластер неустановленного типа";
const char* const kUnsetPosition = "Позиция стартового кластера неустановлена";
const char* const kBrokenLink = "Связь между кластерами нарушена";
const char* const kInfoDamaged = "Информация о файловой системе повреждена";

const char* const kGeometryName = "fsclsize";
const char* const kDataName = "fs";
// fsclsize: the base size (i32), then the levels (u8).
constexpr size_t kGeometrySize = 5;
// A stack file's top word, and each of its entries.
constexpr int32_t kStackWord = 4;
// The highest size class whose clusters an i32 can still measure.
constexpr uint8_t kHighestClass = 30;

// The most read ahead, or written as zeros for a new cluster, in one go.
constexpr int64_t kLargestRun = 64 * 1024;

// Where a write that does not reach its file is reported.
constexpr unsigned long kWriteFailedLine = 500;

[[noreturn]] void Fail(int code, const char* message, unsigned long line) {
  SetLastErrorText(message, kSource, line);
  throw code;
}

// Every cluster, header included, must be addressable by an i32 offset.
bool ValidGeometry(int32_t base, uint8_t levels) {
  return base > 0 && levels <= kHighestClass &&
         (static_cast<int64_t>(base) << levels) + ClusterHeader::kSize <= INT32_MAX;
}

void EncodeHeader(const ClusterHeader& h, uint8_t* bytes) {
  std::memset(bytes, 0, ClusterHeader::kSize);
  StoreI32(bytes, h.Used);
  bytes[4] = h.SizeClass;
  StoreI32(bytes + 8, h.Previous);
  StoreI32(bytes + 12, h.Next);
  StoreI32(bytes + 16, h.Length);
}

void DecodeHeader(const uint8_t* bytes, ClusterHeader& h) {
  h.Used = LoadI32(bytes);
  h.SizeClass = bytes[4];
  h.Previous = LoadI32(bytes + 8);
  h.Next = LoadI32(bytes + 12);
  h.Length = LoadI32(bytes + 16);
}

// A store that never got a cluster: its creation may be taken up again.
bool HoldsNoCluster(const std::string& folder) {
  bool created;
  const StoreFile data = OpenStoreFile(folder, kDataName, false, created);
  return !data || data.Length() == 0;
}

}  // namespace

bool ClusterSpans::Meets(const ClusterSpan& span) const {
  // Runs never overlap, so the last one starting before the span's end is
  // the one that reaches furthest.
  const auto after = Runs.lower_bound(span.End);
  return after != Runs.begin() && std::prev(after)->second > span.Offset;
}

bool ClusterSpans::AddAll(const std::vector<ClusterSpan>& spans) {
  size_t added = 0;
  while (added < spans.size() && !Meets(spans[added])) {
    Runs.emplace(spans[added].Offset, spans[added].End);
    ++added;
  }
  if (added == spans.size()) return true;
  for (size_t i = 0; i < added; ++i) Runs.erase(spans[i].Offset);
  return false;
}

int64_t ClusterSpans::End() const { return Runs.empty() ? 0 : Runs.rbegin()->second; }

XFileSystem::XFileSystem(const std::string& folder, uint8_t cacheMode, int, int clusterSize,
                         uint8_t levels)
    : BaseClusterSize(clusterSize), Levels(levels), CacheMode(cacheMode) {
  uint8_t geometry[kGeometrySize];
  bool created;
  bool fresh = false;
  StoreFile geometryFile = OpenStoreFile(folder, kGeometryName, false, created);
  if (clusterSize == -1) {
    if (!geometryFile) Fail(16, kNotMounted, 380);
    if (!geometryFile.Read(0, geometry, kGeometrySize)) Fail(16, kDamaged, 392);
  } else {
    fresh = !geometryFile || (geometryFile.Length() == 0 && HoldsNoCluster(folder));
    if (fresh && !ValidGeometry(clusterSize, levels)) Fail(16, kNotMounted, 405);
    if (!geometryFile) geometryFile = OpenStoreFile(folder, kGeometryName, true, created);
    if (!geometryFile) Fail(16, kNotMounted, 405);
    if (fresh) {
      StoreI32(geometry, clusterSize);
      geometry[4] = levels;
      WriteFirstContent(geometryFile, folder, kGeometryName, geometry, kGeometrySize, kWriteFailedLine);
    } else if (geometryFile.Length() != static_cast<int64_t>(kGeometrySize) ||
               !geometryFile.Read(0, geometry, kGeometrySize)) {
      Fail(16, kDamaged, 392);
    }
  }
  // A geometry just written stays open until the store's next flush has
  // made it durable with the rest.
  if (fresh) GeometryFile = std::move(geometryFile);
  geometryFile = StoreFile();
  BaseClusterSize = LoadI32(geometry);
  Levels = geometry[4];
  if (!ValidGeometry(BaseClusterSize, Levels)) Fail(16, kDamaged, 392);

  DataFile = OpenStoreFile(folder, kDataName, true, created);
  if (!DataFile) Fail(16, kNotMounted, 423);

  for (unsigned k = 0; k <= Levels; ++k) {
    const std::string name = "fsinf" + ULongToString(k, false);
    StoreFile stack = OpenStoreFile(folder, name.c_str(), true, created);
    if (!stack) Fail(16, kNotMounted, 449);
    if (stack.Length() == 0) {
      uint8_t empty[kStackWord] = {};
      WriteFirstContent(stack, folder, name.c_str(), empty, sizeof empty, kWriteFailedLine);
    }
    FreeListFiles.push_back(std::move(stack));
  }
}

bool XFileSystem::Flush() {
  bool flushed = GeometryFile.Flush();
  flushed = DataFile.Flush() && flushed;
  for (StoreFile& stack : FreeListFiles) flushed = stack.Flush() && flushed;
  return flushed;
}

uint32_t XFileSystem::ClusterSize(uint8_t sizeClass) const {
  if (sizeClass > kHighestClass) return 0;
  return static_cast<uint32_t>(BaseClusterSize) << sizeClass;
}

uint8_t XFileSystem::SizeClassFor(uint32_t size) const {
  for (uint8_t k = 0; k < Levels; ++k)
    if (size <= ClusterSize(k)) return k;
  return Levels;
}

void XFileSystem::Gather() { ++Batches; }

void XFileSystem::WriteGathered() {
  if (--Batches == 0 && !Pending.Bytes.empty()) WritePending();
}

// A batch inside another leaves what it gathered to the outer one.
void XFileSystem::DropGathered() noexcept {
  if (--Batches == 0) Pending.Bytes.clear();
}

void XFileSystem::View() {
  if (Fresh) return;
  const int64_t length = DataFile.Length();
  if (length < 0) Fail(17, kNoCluster, 54);
  KnownTops.resize(FreeListFiles.size(), -1);
  for (int32_t& top : KnownTops)
    if (top != 0 || length != KnownLength) top = -1;
  KnownLength = length;
  Fresh = true;
}

void XFileSystem::Put(int64_t offset, const void* data, size_t n) {
  Cached.Bytes.clear();
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (Batches == 0) {
    if (!DataFile.Write(offset, bytes, n)) StoreWriteFailed(kWriteFailedLine);
    KnownLength = std::max(KnownLength, offset + static_cast<int64_t>(n));
    return;
  }
  if (!Pending.Meets(offset, n)) {
    if (!Pending.Bytes.empty()) WritePending();
    Pending.Offset = offset;
    Pending.Bytes.assign(bytes, bytes + n);
    return;
  }
  if (offset < Pending.Offset) {
    Pending.Bytes.insert(Pending.Bytes.begin(), static_cast<size_t>(Pending.Offset - offset), 0);
    Pending.Offset = offset;
  }
  const int64_t end = offset + static_cast<int64_t>(n);
  if (end > Pending.End()) Pending.Bytes.resize(static_cast<size_t>(end - Pending.Offset));
  std::memcpy(Pending.Bytes.data() + (offset - Pending.Offset), bytes, n);
}

// What was written is what the file now holds, so it serves the reads that
// follow; the buffers change places to be used again.
void XFileSystem::WritePending() {
  const bool written = DataFile.Write(Pending.Offset, Pending.Bytes.data(), Pending.Bytes.size());
  if (written) KnownLength = std::max(KnownLength, Pending.End());
  std::swap(Pending, Cached);
  Pending.Bytes.clear();
  if (!written) {
    Cached.Bytes.clear();
    StoreWriteFailed(kWriteFailedLine);
  }
}

// Fills buffer with n bytes at offset, from memory when they are there; else
// reads them together with up to ahead bytes more for the reads to come.
bool XFileSystem::Get(int64_t offset, void* buffer, size_t n, size_t ahead) {
  if (offset < 0) return false;
  if (Pending.Holds(offset, n)) {
    std::memcpy(buffer, Pending.Bytes.data() + (offset - Pending.Offset), n);
    return true;
  }
  if (Pending.Meets(offset, n) && !Pending.Bytes.empty()) WritePending();
  if (!Cached.Holds(offset, n)) {
    const size_t wanted = n + std::min(ahead, static_cast<size_t>(kLargestRun));
    Cached.Offset = offset;
    Cached.Bytes.resize(wanted);
    Cached.Bytes.resize(DataFile.ReadUpTo(offset, Cached.Bytes.data(), wanted));
    if (!Cached.Holds(offset, n)) return false;
  }
  std::memcpy(buffer, Cached.Bytes.data() + (offset - Cached.Offset), n);
  return true;
}

// The data file's length with what the batch appends.
int64_t XFileSystem::DataLength() const {
  return Pending.Bytes.empty() ? KnownLength : std::max(KnownLength, Pending.End());
}

StoreFile& XFileSystem::StackFile(uint8_t sizeClass, unsigned long line) {
  if (sizeClass > Levels || sizeClass >= FreeListFiles.size()) Fail(21, kInfoDamaged, line);
  return FreeListFiles[sizeClass];
}

// The top word, which must name an entry of the stack file.
int32_t XFileSystem::StackTop(uint8_t sizeClass, unsigned long line) {
  const StoreFile& stack = StackFile(sizeClass, line);
  View();
  int32_t& top = KnownTops[sizeClass];
  if (top >= 0) return top;
  uint8_t word[kStackWord];
  if (!stack.Read(0, word, kStackWord)) Fail(21, kInfoDamaged, line);
  const int32_t read = LoadI32(word);
  if (read < 0 || read % kStackWord != 0 || read > INT32_MAX - kStackWord) Fail(21, kInfoDamaged, line);
  top = read;
  return top;
}

void XFileSystem::SetStackTop(uint8_t sizeClass, int32_t top) {
  uint8_t word[kStackWord];
  StoreI32(word, top);
  KnownTops[sizeClass] = -1;
  if (!FreeListFiles[sizeClass].Write(0, word, kStackWord)) StoreWriteFailed(kWriteFailedLine);
  KnownTops[sizeClass] = top;
}

void XFileSystem::PushFreeCluster(int32_t offset, uint8_t sizeClass) {
  const int32_t top = StackTop(sizeClass, 112);
  StoreFile& stack = FreeListFiles[sizeClass];
  // A top beyond the file would leave a gap of entries nobody wrote.
  if (static_cast<int64_t>(top) + kStackWord > stack.Length()) Fail(21, kInfoDamaged, 112);
  uint8_t word[kStackWord];
  StoreI32(word, offset);
  if (!stack.Write(static_cast<int64_t>(top) + kStackWord, word, kStackWord)) StoreWriteFailed(kWriteFailedLine);
  SetStackTop(sizeClass, top + kStackWord);
}

int32_t XFileSystem::PopFreeCluster(uint8_t sizeClass) {
  const int32_t top = StackTop(sizeClass, 156);
  if (top == 0) return -1;
  uint8_t word[kStackWord];
  if (!FreeListFiles[sizeClass].Read(top, word, kStackWord)) Fail(21, kInfoDamaged, 156);
  SetStackTop(sizeClass, top - kStackWord);
  return LoadI32(word);
}

int32_t XFileSystem::AllocateCluster() {
  const uint8_t sizeClass = StartHeader.SizeClass;
  if (sizeClass == ClusterHeader::kUnsetClass) Fail(19, kUnsetType, 10);
  const int32_t cluster = PopFreeCluster(sizeClass);
  const int64_t clusterBytes = static_cast<int64_t>(ClusterSize(sizeClass)) + ClusterHeader::kSize;
  View();
  const int64_t end = std::max(DataLength(), Reserved);
  if (cluster == -1) {
    if (end + clusterBytes > INT32_MAX) StoreWriteFailed(58);
    // The new cluster's content does not matter. A small one is written as
    // zeros with the header that follows; a large one is made by its last
    // byte, the rest reading as zeros.
    if (clusterBytes <= kLargestRun) {
      static const std::vector<uint8_t> zeros(static_cast<size_t>(kLargestRun), 0);
      Put(end, zeros.data(), static_cast<size_t>(clusterBytes));
    } else {
      const uint8_t zero = 0;
      if (!DataFile.Write(end + clusterBytes - 1, &zero, 1)) StoreWriteFailed(kWriteFailedLine);
      KnownLength = end + clusterBytes;
    }
    return static_cast<int32_t>(end);
  }
  uint8_t bytes[ClusterHeader::kSize];
  if (cluster < 0 || cluster + clusterBytes > end || !Get(cluster, bytes, ClusterHeader::kSize, 0))
    Fail(17, kNoCluster, 54);
  ClusterHeader header;
  DecodeHeader(bytes, header);
  if (header.Next == ClusterHeader::kNoCluster) return cluster;
  if (!Get(header.Next, bytes, ClusterHeader::kSize, 0)) Fail(17, kNoCluster, 68);
  ClusterHeader next;
  DecodeHeader(bytes, next);
  if (next.Previous != cluster) Fail(20, kBrokenLink, 76);
  PushFreeCluster(header.Next, sizeClass);
  return cluster;
}

bool XFileSystem::HeaderAt(int64_t offset, ClusterHeader& header) {
  if (offset < 0 || offset + ClusterHeader::kSize > DataLength()) return false;
  uint8_t bytes[ClusterHeader::kSize];
  if (!Get(offset, bytes, ClusterHeader::kSize, static_cast<size_t>(kLargestRun))) Fail(17, kNoCluster, 193);
  DecodeHeader(bytes, header);
  return true;
}

bool XFileSystem::ChainSpans(int32_t start, std::vector<ClusterSpan>& spans) {
  spans.clear();
  View();
  ClusterHeader header;
  if (!HeaderAt(start, header) || header.SizeClass > Levels || header.Previous != ClusterHeader::kNoCluster ||
      header.Length < 0)
    return false;
  const int64_t cs = ClusterSize(header.SizeClass);
  const int64_t length = header.Length;
  // The clusters the length needs; an empty file has its start cluster.
  const int64_t needed = std::max<int64_t>(1, (length + cs - 1) / cs);
  int64_t cluster = start;
  for (int64_t i = 0;; ++i) {
    const ClusterSpan span{cluster, cluster + ClusterHeader::kSize + cs};
    if (i < needed) {
      // Reading takes every cluster but the last one full, and of the last
      // one what the length still needs.
      const int64_t held = i + 1 < needed ? cs : length - i * cs;
      if (span.End > INT32_MAX || header.Used < held || header.Used > cs ||
          cluster + ClusterHeader::kSize + held > DataLength())
        return false;
    } else if (span.End > INT32_MAX) {
      return true;
    }
    spans.push_back(span);
    ClusterHeader next;
    if (header.Next == ClusterHeader::kNoCluster || !HeaderAt(header.Next, next) || next.Previous != cluster)
      return i + 1 >= needed;
    cluster = header.Next;
    header = next;
  }
}

// What giving out the free cluster at offset hands out, one cluster per
// allocation: the cluster, then the chain behind it as far as the allocation
// follows it. False when one of them would fail its allocation (not whole in
// fs, a broken link) or meets a record's cluster or another one of them.
bool XFileSystem::FreeChainSpans(int32_t offset, uint8_t sizeClass, const ClusterSpans& records,
                                 std::vector<ClusterSpan>& spans) {
  spans.clear();
  const int64_t clusterBytes = static_cast<int64_t>(ClusterSize(sizeClass)) + ClusterHeader::kSize;
  ClusterSpans own;
  int64_t cluster = offset;
  ClusterHeader header;
  for (;;) {
    const ClusterSpan span{cluster, cluster + clusterBytes};
    if (span.End > DataLength() || !HeaderAt(cluster, header) || records.Meets(span) || !own.AddAll({span}))
      return false;
    spans.push_back(span);
    if (header.Next == ClusterHeader::kNoCluster) return true;
    ClusterHeader next;
    if (!HeaderAt(header.Next, next) || next.Previous != cluster) return false;
    cluster = header.Next;
  }
}

// The stack keeps, in its order, the clusters it can give out. The entries
// that stay in place are kept first, then those that move down are written
// above them and counted: a store cut off in between only loses free
// clusters, and never holds one twice.
void XFileSystem::KeepGivableClusters(uint8_t sizeClass, const ClusterSpans& records, ClusterSpans& given) {
  StoreFile& stack = FreeListFiles[sizeClass];
  uint8_t word[kStackWord];
  if (!stack.Read(0, word, kStackWord)) return;
  const int32_t top = LoadI32(word);
  if (top <= 0 || top % kStackWord != 0 || static_cast<int64_t>(top) + kStackWord > stack.Length()) return;
  std::vector<uint8_t> bytes(static_cast<size_t>(top));
  if (!stack.Read(kStackWord, bytes.data(), bytes.size())) return;
  const size_t count = bytes.size() / kStackWord;
  std::vector<int32_t> entries(count);
  for (size_t i = 0; i < count; ++i) entries[i] = LoadI32(bytes.data() + kStackWord * i);
  // Allocations pop from the top: what they give out first wins.
  std::vector<bool> keep(count);
  std::vector<ClusterSpan> chain;
  for (size_t i = count; i-- > 0;)
    keep[i] = FreeChainSpans(entries[i], sizeClass, records, chain) && given.AddAll(chain);
  size_t inPlace = 0;
  while (inPlace < count && keep[inPlace]) ++inPlace;
  if (inPlace == count) return;
  SetStackTop(sizeClass, static_cast<int32_t>(inPlace) * kStackWord);
  std::vector<uint8_t> moved;
  for (size_t i = inPlace + 1; i < count; ++i) {
    if (!keep[i]) continue;
    StoreI32(word, entries[i]);
    moved.insert(moved.end(), word, word + kStackWord);
  }
  if (moved.empty()) return;
  const int64_t at = static_cast<int64_t>(inPlace + 1) * kStackWord;
  if (!stack.Write(at, moved.data(), moved.size())) StoreWriteFailed(kWriteFailedLine);
  SetStackTop(sizeClass, static_cast<int32_t>(at - kStackWord + static_cast<int64_t>(moved.size())));
}

void XFileSystem::Reserve(const ClusterSpans& records) {
  View();
  Reserved = records.End();
  ClusterSpans given;
  for (uint8_t k = 0; k <= Levels; ++k) KeepGivableClusters(k, records, given);
}

bool XFileSystem::Shrunk() const {
  const int64_t length = DataFile.Length();
  return length >= 0 && length < KnownLength;
}

bool XFileSystem::InPlace(const std::string& folder) const { return DataFile.IsAt(folder, kDataName); }

void XFileSystem::WriteHeader(const ClusterHeader& header, int32_t offset) {
  CurrentCluster = offset;
  CurrentHeader = header;
  uint8_t bytes[ClusterHeader::kSize];
  EncodeHeader(header, bytes);
  if (offset < 0) Fail(17, kNoCluster, 330);
  Put(offset, bytes, ClusterHeader::kSize);
}

// A header is read with what lies behind it, its data area and the clusters
// that follow, which the reads to come then take from memory.
ClusterHeader& XFileSystem::ReadHeader(ClusterHeader& header, int32_t offset) {
  uint8_t bytes[ClusterHeader::kSize];
  if (!Get(offset, bytes, ClusterHeader::kSize, static_cast<size_t>(kLargestRun))) Fail(17, kNoCluster, 193);
  DecodeHeader(bytes, header);
  return header;
}

// The rest of the cluster's used bytes come along for the reads to come.
void XFileSystem::ReadCurrentData(uint32_t offset, void* buffer, uint32_t n) {
  const int64_t data = static_cast<int64_t>(CurrentCluster) + ClusterHeader::kSize;
  const size_t ahead = static_cast<size_t>(CurrentHeader.Used) - offset - n;
  if (!Get(data + offset, buffer, n, ahead)) Fail(17, kNoCluster, 250);
}

void XFileSystem::WriteDataAt(uint32_t offset, const void* data, uint32_t n) {
  if (CurrentCluster < 0) Fail(17, kNoCluster, 330);
  Put(static_cast<int64_t>(CurrentCluster) + ClusterHeader::kSize + offset, data, n);
}

void XFileSystem::ReadData(void* buffer) {
  if (CurrentHeader.Used == 0) return;
  if (CurrentHeader.Used < 0 || static_cast<uint32_t>(CurrentHeader.Used) >
                                    ClusterSize(std::min(StartHeader.SizeClass, Levels)))
    Fail(18, kSizeExceeded, 239);
  if (!Get(static_cast<int64_t>(CurrentCluster) + ClusterHeader::kSize, buffer,
           static_cast<size_t>(CurrentHeader.Used), 0))
    Fail(17, kNoCluster, 250);
}

void XFileSystem::WriteData(const void* data, uint32_t n) {
  if (CurrentCluster == ClusterHeader::kNoCluster) Fail(19, kUnsetPosition, 277);
  if (StartHeader.SizeClass == ClusterHeader::kUnsetClass) Fail(19, kUnsetType, 282);
  if (n > ClusterSize(StartHeader.SizeClass)) Fail(18, kSizeExceeded, 287);
  WriteDataAt(0, data, n);
}

void XFileSystem::CopyBytes(void* destination, const void* source, uint32_t n) {
  if (n != 0) std::memcpy(destination, source, n);
}

int32_t XFileSystem::NewFile(int sizeHint) {
  Cached.Bytes.clear();
  Batch batch(*this);
  Position = 0;
  StartHeader = ClusterHeader{0, SizeClassFor(static_cast<uint32_t>(sizeHint)), ClusterHeader::kNoCluster,
                              ClusterHeader::kNoCluster, 0};
  StartCluster = AllocateCluster();
  WriteHeader(StartHeader, StartCluster);
  batch.Commit();
  return StartCluster;
}

bool XFileSystem::OpenFile(int32_t startCluster) {
  ClusterHeader header;
  ReadHeader(header, startCluster);
  // The start header decides the cluster size and the length of everything
  // read after it, so it has to be a start header of this store.
  if (header.SizeClass > Levels) Fail(19, kUnsetType, 197);
  if (header.Used < 0 || static_cast<uint32_t>(header.Used) > ClusterSize(header.SizeClass))
    Fail(18, kSizeExceeded, 195);
  if (header.Previous != ClusterHeader::kNoCluster || header.Length < 0) Fail(20, kBrokenLink, 198);
  StartHeader = header;
  CurrentHeader = header;
  CurrentCluster = StartCluster = startCluster;
  Position = 0;
  return true;
}

void XFileSystem::CloseFile() {
  StartHeader = CurrentHeader = ClusterHeader{-1, ClusterHeader::kUnsetClass, ClusterHeader::kNoCluster,
                                              ClusterHeader::kNoCluster, -1};
  CurrentCluster = StartCluster = ClusterHeader::kNoCluster;
  Position = kNoFile;
}

bool XFileSystem::FreeFile() {
  PushFreeCluster(StartCluster, StartHeader.SizeClass);
  return true;
}

void XFileSystem::Advance(uint32_t clusterSize, unsigned long line) {
  ClusterHeader next;
  ReadHeader(next, CurrentHeader.Next);
  if (next.Previous != CurrentCluster) Fail(20, kBrokenLink, line);
  if (next.Used < 0 || static_cast<uint32_t>(next.Used) > clusterSize) Fail(18, kSizeExceeded, 239);
  CurrentCluster = CurrentHeader.Next;
  CurrentHeader = next;
}

void XFileSystem::Extend() {
  const int32_t cluster = AllocateCluster();
  const int32_t previous = CurrentCluster;
  CurrentHeader.Next = cluster;
  WriteHeader(CurrentHeader, CurrentCluster);
  WriteHeader(ClusterHeader{0, CurrentHeader.SizeClass, previous, ClusterHeader::kNoCluster, CurrentHeader.Length},
              cluster);
}

void XFileSystem::NextOrExtend(uint32_t clusterSize) {
  if (CurrentHeader.Next != ClusterHeader::kNoCluster) Advance(clusterSize, 237);
  else Extend();
}

// A position on a cluster border inside the file goes on in the next
// cluster; a chain that ends there holds less than its length says, and
// staying put would take this cluster's bytes for the next one's.
void XFileSystem::StepOverBorder(uint32_t clusterSize) {
  if (static_cast<uint32_t>(Position) % clusterSize != 0) return;
  if (CurrentHeader.Next == ClusterHeader::kNoCluster) Fail(20, kBrokenLink, 240);
  Advance(clusterSize, 237);
}

bool XFileSystem::Write(const void* data, uint32_t length) {
  if (length == 0) return true;
  if (CurrentCluster == ClusterHeader::kNoCluster || Position == kNoFile) Fail(19, kUnsetPosition, 277);
  if (StartHeader.SizeClass > Levels) Fail(19, kUnsetType, 282);
  const uint32_t cs = ClusterSize(StartHeader.SizeClass);
  const int64_t from = Position == kAtEnd ? StartHeader.Length : Position;
  if (from + length > INT32_MAX) Fail(18, kSizeExceeded, 290);
  Batch batch(*this);
  if (Position == kAtEnd) {
    if (CurrentHeader.Used == static_cast<int32_t>(cs)) Extend();
    Position = StartHeader.Length;
  }
  const auto* bytes = static_cast<const uint8_t*>(data);
  const int64_t position = Position;
  const int64_t fileLength = StartHeader.Length;
  uint32_t head = 0, full, rest;
  const uint32_t offset = static_cast<uint32_t>(Position) % cs;
  if (offset != 0) {
    // Inside a cluster: the bytes before the position stay as they are.
    head = std::min(cs - offset, length);
    if (position + head >= fileLength) CurrentHeader.Used = static_cast<int32_t>(offset + head);
    WriteHeader(CurrentHeader, CurrentCluster);
    WriteDataAt(offset, bytes, head);
    full = (length - head) / cs;
    rest = (length - head) % cs;
    if (full != 0 || rest != 0) NextOrExtend(cs);
  } else {
    full = length / cs;
    rest = length % cs;
  }
  for (uint32_t i = 0; i < full; ++i) {
    CurrentHeader.Used = static_cast<int32_t>(cs);
    WriteHeader(CurrentHeader, CurrentCluster);
    WriteData(bytes + head + static_cast<size_t>(i) * cs, cs);
    if (i + 1 == full && rest == 0) break;
    NextOrExtend(cs);
  }
  if (rest != 0) {
    if (position + head + static_cast<int64_t>(full) * cs + rest >= fileLength)
      CurrentHeader.Used = static_cast<int32_t>(rest);
    WriteHeader(CurrentHeader, CurrentCluster);
    WriteData(bytes + head + static_cast<size_t>(full) * cs, rest);
  }
  const int64_t end = position + length;
  if (end >= fileLength) {
    const int32_t cluster = CurrentCluster;
    const ClusterHeader header = CurrentHeader;
    // A start cluster that is also the current one was written just now.
    if (cluster == StartCluster) StartHeader = header;
    else ReadHeader(StartHeader, StartCluster);
    StartHeader.Length = static_cast<int32_t>(end);
    WriteHeader(StartHeader, StartCluster);
    CurrentCluster = cluster;
    CurrentHeader = header;
    Position = kAtEnd;
  } else {
    Position = static_cast<int32_t>(end);
    StepOverBorder(cs);
  }
  batch.Commit();
  return true;
}

uint32_t XFileSystem::Read(void* buffer, uint32_t length) {
  if (Position == kAtEnd || length == 0) return 0;
  if (CurrentCluster == ClusterHeader::kNoCluster || Position == kNoFile) Fail(19, kUnsetPosition, 277);
  if (StartHeader.SizeClass > Levels) Fail(19, kUnsetType, 282);
  const uint32_t cs = ClusterSize(StartHeader.SizeClass);
  const int64_t remaining = static_cast<int64_t>(StartHeader.Length) - Position;
  const uint32_t count =
      remaining <= 0 ? 0 : static_cast<uint32_t>(std::min<int64_t>(length, remaining));
  auto* out = static_cast<uint8_t*>(buffer);
  uint32_t done = 0;
  uint32_t offset = static_cast<uint32_t>(Position) % cs;
  while (done < count) {
    if (offset == cs) {
      // The length promises more than the chain holds.
      if (CurrentHeader.Next == ClusterHeader::kNoCluster) Fail(20, kBrokenLink, 240);
      Advance(cs, 237);
      offset = 0;
    }
    if (CurrentHeader.Used <= static_cast<int32_t>(offset)) Fail(20, kBrokenLink, 240);
    const uint32_t piece = std::min(static_cast<uint32_t>(CurrentHeader.Used) - offset, count - done);
    ReadCurrentData(offset, out + done, piece);
    done += piece;
    offset += piece;
  }
  const int64_t end = static_cast<int64_t>(Position) + count;
  if (end >= StartHeader.Length) {
    Position = kAtEnd;
  } else {
    Position = static_cast<int32_t>(end);
    StepOverBorder(cs);
  }
  return count;
}
