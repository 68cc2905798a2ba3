#include "XFileSystem/XFileSystem.h"

#include "ErrorLog/ErrorLog.h"
#include "XFunc/XFunc.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstring>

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

// Where a write that does not reach its file is reported.
constexpr unsigned long kWriteFailedLine = 500;

[[noreturn]] void Fail(int code, const char* message, unsigned long line) {
  SetLastErrorText(message, kSource, line);
  throw code;
}

// Every cluster, header included, must be addressable by an i32 offset.
bool ValidGeometry(int32_t base, uint8_t levels) {
  return base > 0 && levels <= 30 && (static_cast<int64_t>(base) << levels) + 20 <= INT32_MAX;
}

void EncodeHeader(const ClusterHeader& h, uint8_t* bytes) {
  std::memset(bytes, 0, 20);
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

}  // namespace

XFileSystem::XFileSystem(const std::string& folder, uint8_t cacheMode, int, int clusterSize,
                         uint8_t levels)
    : BaseClusterSize(clusterSize), Levels(levels), CacheMode(cacheMode) {
  const std::string geometryPath = folder + "/fsclsize";
  uint8_t geometry[5];
  StoreFile geometryFile(WinFopen(geometryPath.c_str(), "r+b"));
  if (clusterSize == -1) {
    if (!geometryFile) Fail(16, kNotMounted, 380);
    if (!ReadStoreBytes(geometryFile.get(), 0, geometry, 5)) Fail(16, kDamaged, 392);
    BaseClusterSize = LoadI32(geometry);
    Levels = geometry[4];
  } else if (geometryFile) {
    if (GetFileLength(geometryFile.get()) != 5 || !ReadStoreBytes(geometryFile.get(), 0, geometry, 5))
      Fail(16, kDamaged, 392);
    BaseClusterSize = LoadI32(geometry);
    Levels = geometry[4];
  } else {
    if (!ValidGeometry(clusterSize, levels)) Fail(16, kNotMounted, 405);
    geometryFile.reset(WinFopen(geometryPath.c_str(), "w+b"));
    if (!geometryFile) Fail(16, kNotMounted, 405);
    StoreI32(geometry, clusterSize);
    geometry[4] = levels;
    if (!WriteStoreBytes(geometryFile.get(), 0, geometry, 5)) StoreWriteFailed(kWriteFailedLine);
  }
  geometryFile.reset();
  if (!ValidGeometry(BaseClusterSize, Levels)) Fail(16, kDamaged, 392);

  bool created;
  DataFile = OpenStoreFile(folder, "fs", created);
  if (!DataFile) Fail(16, kNotMounted, 423);

  for (unsigned k = 0; k <= Levels; ++k) {
    const std::string name = "fsinf" + ULongToString(k, false);
    StoreFile stack = OpenStoreFile(folder, name.c_str(), created);
    if (!stack) Fail(16, kNotMounted, 449);
    if (StoreFileLength(stack.get()) == 0) SetStackTop(stack.get(), 0);
    FreeListFiles.push_back(std::move(stack));
  }
}

XFileSystem::~XFileSystem() {
  DataFile.reset();
  FreeListFiles.clear();
}

uint32_t XFileSystem::ClusterSize(uint8_t sizeClass) const {
  if (sizeClass > 30) return 0;
  return static_cast<uint32_t>(BaseClusterSize) << sizeClass;
}

uint8_t XFileSystem::SizeClassFor(uint32_t size) const {
  for (uint8_t k = 0; k < Levels; ++k)
    if (size <= ClusterSize(k)) return k;
  return Levels;
}

FILE* XFileSystem::StackFile(uint8_t sizeClass, unsigned long line) {
  if (sizeClass > Levels || sizeClass >= FreeListFiles.size()) Fail(21, kInfoDamaged, line);
  return FreeListFiles[sizeClass].get();
}

// The top word, which must name an entry inside the stack file.
int32_t XFileSystem::StackTop(FILE* stack, unsigned long line) {
  uint8_t word[4];
  if (!ReadStoreBytes(stack, 0, word, 4)) Fail(21, kInfoDamaged, line);
  const int32_t top = LoadI32(word);
  const int64_t length = StoreFileLength(stack);
  if (top < 0 || top % 4 != 0 || top > INT32_MAX - 4 || static_cast<int64_t>(top) + 4 > length)
    Fail(21, kInfoDamaged, line);
  return top;
}

void XFileSystem::SetStackTop(FILE* stack, int32_t top) {
  uint8_t word[4];
  StoreI32(word, top);
  if (!WriteStoreBytes(stack, 0, word, 4)) StoreWriteFailed(kWriteFailedLine);
}

void XFileSystem::PushFreeCluster(int32_t offset, uint8_t sizeClass) {
  FILE* stack = StackFile(sizeClass, 112);
  const int32_t top = StackTop(stack, 112);
  uint8_t word[4];
  StoreI32(word, offset);
  if (!WriteStoreBytes(stack, static_cast<int64_t>(top) + 4, word, 4)) StoreWriteFailed(kWriteFailedLine);
  SetStackTop(stack, top + 4);
}

int32_t XFileSystem::PopFreeCluster(uint8_t sizeClass) {
  FILE* stack = StackFile(sizeClass, 156);
  const int32_t top = StackTop(stack, 156);
  if (top == 0) return -1;
  uint8_t word[4];
  if (!ReadStoreBytes(stack, top, word, 4)) Fail(21, kInfoDamaged, 156);
  SetStackTop(stack, top - 4);
  return LoadI32(word);
}

int32_t XFileSystem::AllocateCluster() {
  const uint8_t sizeClass = StartHeader.SizeClass;
  if (sizeClass == 255) Fail(19, kUnsetType, 10);
  const int32_t cluster = PopFreeCluster(sizeClass);
  const int64_t clusterBytes = static_cast<int64_t>(ClusterSize(sizeClass)) + 20;
  const int64_t end = StoreFileLength(DataFile.get());
  if (cluster == -1) {
    if (end < 0) Fail(17, kNoCluster, 54);
    if (end + clusterBytes > INT32_MAX) StoreWriteFailed(58);
    // The new cluster's content does not matter: one byte at its last place
    // makes the file long enough, the rest reads as zeros.
    const uint8_t zero = 0;
    if (!WriteStoreBytes(DataFile.get(), end + clusterBytes - 1, &zero, 1))
      StoreWriteFailed(kWriteFailedLine);
    return static_cast<int32_t>(end);
  }
  uint8_t bytes[20];
  if (cluster < 0 || cluster + clusterBytes > end || !ReadStoreBytes(DataFile.get(), cluster, bytes, 20))
    Fail(17, kNoCluster, 54);
  ClusterHeader header;
  DecodeHeader(bytes, header);
  if (header.Next == -1) return cluster;
  if (!ReadStoreBytes(DataFile.get(), header.Next, bytes, 20)) Fail(17, kNoCluster, 68);
  ClusterHeader next;
  DecodeHeader(bytes, next);
  if (next.Previous != cluster) Fail(20, kBrokenLink, 76);
  PushFreeCluster(header.Next, sizeClass);
  return cluster;
}

void XFileSystem::WriteHeader(const ClusterHeader& header, int32_t offset) {
  ForgetClusterBytes();
  CurrentCluster = offset;
  CurrentHeader = header;
  uint8_t bytes[20];
  EncodeHeader(header, bytes);
  if (offset < 0) Fail(17, kNoCluster, 330);
  if (!WriteStoreBytes(DataFile.get(), offset, bytes, 20)) StoreWriteFailed(kWriteFailedLine);
}

ClusterHeader& XFileSystem::ReadHeader(ClusterHeader& header, int32_t offset) {
  uint8_t bytes[20];
  if (!ReadStoreBytes(DataFile.get(), offset, bytes, 20)) Fail(17, kNoCluster, 193);
  DecodeHeader(bytes, header);
  return header;
}

void XFileSystem::ReadDataAt(uint32_t offset, void* buffer, uint32_t n) {
  if (!ReadStoreBytes(DataFile.get(), static_cast<int64_t>(CurrentCluster) + 20 + offset, buffer, n))
    Fail(17, kNoCluster, 250);
}

void XFileSystem::ReadCurrentData(uint32_t offset, void* buffer, uint32_t n) {
  if (ClusterBytesOf != CurrentCluster) {
    ClusterBytes.resize(static_cast<size_t>(CurrentHeader.Used));
    ReadDataAt(0, ClusterBytes.data(), static_cast<uint32_t>(CurrentHeader.Used));
    ClusterBytesOf = CurrentCluster;
  }
  std::memcpy(buffer, ClusterBytes.data() + offset, n);
}

void XFileSystem::WriteDataAt(uint32_t offset, const void* data, uint32_t n) {
  ForgetClusterBytes();
  if (CurrentCluster < 0) Fail(17, kNoCluster, 330);
  if (!WriteStoreBytes(DataFile.get(), static_cast<int64_t>(CurrentCluster) + 20 + offset, data, n))
    StoreWriteFailed(kWriteFailedLine);
}

void XFileSystem::ReadData(void* buffer) {
  if (CurrentHeader.Used == 0) return;
  if (CurrentHeader.Used < 0 || static_cast<uint32_t>(CurrentHeader.Used) >
                                    ClusterSize(std::min(StartHeader.SizeClass, Levels)))
    Fail(18, kSizeExceeded, 239);
  ReadDataAt(0, buffer, static_cast<uint32_t>(CurrentHeader.Used));
}

void XFileSystem::WriteData(const void* data, uint32_t n) {
  if (CurrentCluster == -1) Fail(19, kUnsetPosition, 277);
  if (StartHeader.SizeClass == 255) Fail(19, kUnsetType, 282);
  if (n > ClusterSize(StartHeader.SizeClass)) Fail(18, kSizeExceeded, 287);
  WriteDataAt(0, data, n);
}

void XFileSystem::CopyBytes(void* destination, const void* source, uint32_t n) {
  if (n != 0) std::memcpy(destination, source, n);
}

int32_t XFileSystem::NewFile(int sizeHint) {
  Position = 0;
  StartHeader = ClusterHeader{0, SizeClassFor(static_cast<uint32_t>(sizeHint)), -1, -1, 0};
  StartCluster = AllocateCluster();
  WriteHeader(StartHeader, StartCluster);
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
  if (header.Previous != -1 || header.Length < 0) Fail(20, kBrokenLink, 198);
  StartHeader = header;
  CurrentHeader = header;
  CurrentCluster = StartCluster = startCluster;
  Position = 0;
  ForgetClusterBytes();
  return true;
}

void XFileSystem::CloseFile() {
  StartHeader = CurrentHeader = ClusterHeader{-1, 255, -1, -1, -1};
  CurrentCluster = StartCluster = Position = -1;
  ForgetClusterBytes();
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
  WriteHeader(ClusterHeader{0, CurrentHeader.SizeClass, previous, -1, CurrentHeader.Length}, cluster);
}

void XFileSystem::NextOrExtend(uint32_t clusterSize) {
  if (CurrentHeader.Next != -1) Advance(clusterSize, 237);
  else Extend();
}

// A position on a cluster border inside the file goes on in the next
// cluster; a chain that ends there holds less than its length says, and
// staying put would take this cluster's bytes for the next one's.
void XFileSystem::StepOverBorder(uint32_t clusterSize) {
  if (static_cast<uint32_t>(Position) % clusterSize != 0) return;
  if (CurrentHeader.Next == -1) Fail(20, kBrokenLink, 240);
  Advance(clusterSize, 237);
}

bool XFileSystem::Write(const void* data, uint32_t length) {
  if (length == 0) return true;
  if (CurrentCluster == -1 || Position == -1) Fail(19, kUnsetPosition, 277);
  if (StartHeader.SizeClass > Levels) Fail(19, kUnsetType, 282);
  const uint32_t cs = ClusterSize(StartHeader.SizeClass);
  const int64_t from = Position == -2 ? StartHeader.Length : Position;
  if (from + length > INT32_MAX) Fail(18, kSizeExceeded, 290);
  if (Position == -2) {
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
    Position = -2;
  } else {
    Position = static_cast<int32_t>(end);
    StepOverBorder(cs);
  }
  return true;
}

uint32_t XFileSystem::Read(void* buffer, uint32_t length) {
  if (Position == -2 || length == 0) return 0;
  if (CurrentCluster == -1 || Position == -1) Fail(19, kUnsetPosition, 277);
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
      if (CurrentHeader.Next == -1) Fail(20, kBrokenLink, 240);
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
    Position = -2;
  } else {
    Position = static_cast<int32_t>(end);
    StepOverBorder(cs);
  }
  return count;
}
