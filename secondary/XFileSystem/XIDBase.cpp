#include "XFileSystem/XIDBase.h"

namespace {
constexpr unsigned long kWriteFailedLine = 510;
}

XIDBase::XIDBase(const std::string& folder) {
  bool created;
  IDFile = OpenStoreFile(folder, "xidbata", created);
  FreeIDFile = OpenStoreFile(folder, "xidrbata", created);
  if (!IDFile || !FreeIDFile) throw 3001;
  if (created) {
    const int32_t zero = 0;
    WriteWords(FreeIDFile.get(), 0, &zero, 1);
  }
  // The offsets below are computed from these sizes and the count word.
  if (IDFileSize() % 16 != 0) throw 3001;
  FreeCount();
}

XIDBase::~XIDBase() {
  IDFile.reset();
  FreeIDFile.reset();
}

int64_t XIDBase::IDFileSize() {
  const int64_t size = StoreFileLength(IDFile.get());
  if (size < 0) throw 3001;
  return size;
}

int32_t XIDBase::ReadWord(FILE* file, int64_t offset) {
  uint8_t word[4];
  if (!ReadStoreBytes(file, offset, word, 4)) throw 3001;
  return LoadI32(word);
}

void XIDBase::WriteWords(FILE* file, int64_t offset, const int32_t* words, size_t count) {
  uint8_t bytes[16];
  for (size_t i = 0; i < count; ++i) StoreI32(bytes + 4 * i, words[i]);
  if (!WriteStoreBytes(file, offset, bytes, 4 * count))
    StoreWriteFailed(kWriteFailedLine);
}

int32_t XIDBase::RecordCount() { return static_cast<int32_t>(IDFileSize() / 16); }

int32_t XIDBase::FreeCount() {
  const int32_t count = ReadWord(FreeIDFile.get(), 0);
  const int64_t size = StoreFileLength(FreeIDFile.get());
  if (count < 0 || 4 + 4 * static_cast<int64_t>(count) > size) throw 3001;
  return count;
}

int32_t XIDBase::LastID() {
  const int64_t size = IDFileSize();
  if (size == 0) return -1;
  return ReadWord(IDFile.get(), size - 16 + 4);
}

int32_t XIDBase::NextFreeID() {
  const int32_t count = FreeCount();
  if (count != 0) return ReadWord(FreeIDFile.get(), 4 * static_cast<int64_t>(count));
  return RecordCount() + 1;
}

bool XIDBase::SetRecord(uint32_t id, int32_t startCluster, int32_t nameNode) {
  if (id == 0) throw 3003;
  const int32_t last = LastID();
  if (last != -1 && static_cast<int64_t>(static_cast<uint32_t>(last)) + 1 < id) throw 3002;
  if (static_cast<uint32_t>(RecordCount()) >= id) {
    const int32_t count = FreeCount();
    if (count > 0) {
      const int32_t lowered = count - 1;
      WriteWords(FreeIDFile.get(), 0, &lowered, 1);
    }
  }
  const int32_t record[4] = {startCluster, static_cast<int32_t>(id), nameNode, 1};
  const int64_t size = IDFileSize();
  const int64_t at = (static_cast<int64_t>(id) - 1) * 16;
  const bool append = at >= size;
  WriteWords(IDFile.get(), append ? size : at, record, 4);
  return append;
}

int32_t XIDBase::GetRecord(uint32_t id, bool nameNode) {
  const int32_t last = LastID();
  // Beyond the file nothing was ever stored, whatever the last ID field says.
  if (last == -1 || id == 0 || id > static_cast<uint32_t>(last) ||
      id > static_cast<uint32_t>(RecordCount()))
    return -1;
  return ReadWord(IDFile.get(), (static_cast<int64_t>(id) - 1) * 16 + (nameNode ? 8 : 0));
}

bool XIDBase::FreeID(uint32_t id) {
  const int32_t last = LastID();
  if (last == -1 || id == 0 || id > static_cast<uint32_t>(last) ||
      id > static_cast<uint32_t>(RecordCount()))
    return false;
  const int32_t record[4] = {-1, static_cast<int32_t>(id), -1, 0};
  WriteWords(IDFile.get(), (static_cast<int64_t>(id) - 1) * 16, record, 4);
  const int32_t count = FreeCount();
  const int32_t entry = static_cast<int32_t>(id);
  WriteWords(FreeIDFile.get(), 4 * (static_cast<int64_t>(count) + 1), &entry, 1);
  const int32_t raised = count + 1;
  WriteWords(FreeIDFile.get(), 0, &raised, 1);
  return true;
}
