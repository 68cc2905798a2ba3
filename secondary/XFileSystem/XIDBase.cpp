/*
 * Keeps the record index in two store files: xidbata, a table of 16-byte entries where entry k-1
 * holds record k, and xidrbata, a count word with a stack of freed ids above it. Every call first
 * goes through Survey, which reads the table's size, last id and free count again only after
 * Forget or a change of size, so most calls are answered from memory. Each write goes through
 * WriteWords, which drops the read-ahead window that EntryWord fills.
 */
#include "XFileSystem/XIDBase.h"

namespace {

constexpr unsigned long kWriteFailedLine = 510;
const char* const kFreeIDsName = "xidrbata";
// The words of an IDRecord: start cluster, id, name node, in use.
constexpr size_t kRecordWords = 4;
// Byte offsets within an entry of its id and name-node words; the start cluster is at 0.
constexpr int64_t kIDField = 4;
constexpr int64_t kNameNodeField = 8;
// The most of xidbata read ahead in one go: 4,096 entries.
constexpr size_t kReadAhead = 64 * 1024;

}  // namespace

XIDBase::XIDBase(const std::string& folder) {
  bool created;
  IDFile = OpenStoreFile(folder, "xidbata", true, created);
  bool freeCreated;
  FreeIDFile = OpenStoreFile(folder, kFreeIDsName, true, freeCreated);
  if (!IDFile || !FreeIDFile) throw 3001;
  Survey();
  // A zero count word is written only while the table is empty, since records without a count word
  // leave the store unreadable.
  if (freeCreated || (FreeIDFile.Length() == 0 && KnownSize == 0)) {
    const uint8_t zero[kWordSize] = {};
    WriteFirstContent(FreeIDFile, folder, kFreeIDsName, zero, sizeof zero, kWriteFailedLine);
  }
  // The stack's offsets are computed from its count word (the table's own
  // grid is checked by Survey).
  const int32_t count = FreeCount();
  // Example: a count of 3 needs the file to reach byte 16, its count word and three entries.
  if (kWordSize + kWordSize * static_cast<int64_t>(count) > FreeIDFile.Length()) throw 3001;
}

bool XIDBase::Flush() {
  const bool ids = IDFile.Flush();
  // Both files are flushed even when the first fails, since ids is taken before the && could cut
  // the second short.
  return FreeIDFile.Flush() && ids;
}

void XIDBase::Survey() {
  if (Fresh) return;
  const int64_t size = IDFile.Length();
  // An entry appended at an offset off the table's grid would mix two entries.
  if (size < 0 || size % kRecordSize != 0) throw 3001;
  FreeCarried = KnownFree == 0 && size == KnownSize;
  if (!FreeCarried) KnownFree = -1;
  if (size != KnownSize) {
    // The last id is the id field of the final entry: a 48-byte table reads the word at 36.
    KnownLast = size < kRecordSize ? -1 : ReadWord(IDFile, size - kRecordSize + kIDField);
    KnownSize = size;
  }
  Fresh = true;
}

void XIDBase::SetFreeCount(int32_t count) {
  // The count is marked unknown before the write, so a write that does not return leaves no stale
  // count behind.
  KnownFree = -1;
  WriteWords(FreeIDFile, 0, &count, 1);
  KnownFree = count;
  FreeCarried = false;
}

int32_t XIDBase::ReadWord(const StoreFile& file, int64_t offset) {
  uint8_t word[kWordSize];
  if (!file.Read(offset, word, kWordSize)) throw 3001;
  return LoadI32(word);
}

int32_t XIDBase::EntryWord(int64_t offset) {
  const int64_t aheadEnd = AheadOffset + static_cast<int64_t>(Ahead.size());
  if (offset < AheadOffset || offset + kWordSize > aheadEnd) {
    // A miss refills the window from offset with up to 64 KiB; less than one word means the entry
    // lies past the file's end.
    Ahead.resize(kReadAhead);
    AheadOffset = offset;
    Ahead.resize(IDFile.ReadUpTo(offset, Ahead.data(), kReadAhead));
    if (static_cast<int64_t>(Ahead.size()) < kWordSize) {
      Ahead.clear();
      throw 3001;
    }
  }
  return LoadI32(Ahead.data() + (offset - AheadOffset));
}

void XIDBase::WriteWords(StoreFile& file, int64_t offset, const int32_t* words, size_t count) {
  Ahead.clear();
  uint8_t bytes[kRecordSize];
  for (size_t i = 0; i < count; ++i) StoreI32(bytes + kWordSize * i, words[i]);
  if (!file.Write(offset, bytes, kWordSize * count)) StoreWriteFailed(kWriteFailedLine);
}

int32_t XIDBase::RecordCount() {
  Survey();
  return static_cast<int32_t>(KnownSize / kRecordSize);
}

// A count beyond the file shows when the entry it names is read.
int32_t XIDBase::FreeCount() {
  Survey();
  if (KnownFree >= 0) return KnownFree;
  const int32_t count = ReadWord(FreeIDFile, 0);
  if (count < 0) throw 3001;
  KnownFree = count;
  FreeCarried = false;
  return count;
}

int32_t XIDBase::CountBeforeWriting() {
  Survey();
  // A carried 0 is read again here, so that a push another process made is not overwritten.
  if (FreeCarried) KnownFree = -1;
  return FreeCount();
}

int32_t XIDBase::LastID() {
  Survey();
  return KnownLast;
}

int32_t XIDBase::NextFreeID() {
  const int32_t count = FreeCount();
  // The top entry sits at 4 × count, behind the count word; with the stack empty the id after the
  // table's last entry comes next.
  if (count != 0) return ReadWord(FreeIDFile, kWordSize * static_cast<int64_t>(count));
  return RecordCount() + 1;
}

void XIDBase::CheckID(uint32_t id) {
  if (id == 0) throw 3003;
  Survey();
  // Only the id right after the last may extend the table: with a last id of 5, id 6 passes and 7
  // throws 3002.
  if (KnownLast != -1 && static_cast<int64_t>(static_cast<uint32_t>(KnownLast)) + 1 < id) throw 3002;
}

bool XIDBase::SetRecord(uint32_t id, int32_t startCluster, int32_t nameNode) {
  CheckID(id);
  // Reusing an id inside the table takes one entry off the free-id stack by lowering its count.
  if (KnownSize / kRecordSize >= id) {
    const int32_t count = CountBeforeWriting();
    if (count > 0) SetFreeCount(count - 1);
  }
  const int32_t record[kRecordWords] = {startCluster, static_cast<int32_t>(id), nameNode, 1};
  const int64_t at = (static_cast<int64_t>(id) - 1) * kRecordSize;
  // CheckID keeps id at most one past the last, so an append lands at the table's end: with 32
  // bytes, id 3 is written at 32.
  const bool append = at >= KnownSize;
  WriteWords(IDFile, append ? KnownSize : at, record, kRecordWords);
  if (append) {
    KnownSize += kRecordSize;
    KnownLast = static_cast<int32_t>(id);
  }
  return append;
}

int32_t XIDBase::GetRecord(uint32_t id, bool nameNode) {
  if (id == 0) return -1;
  const int64_t at = (static_cast<int64_t>(id) - 1) * kRecordSize;
  if (at + kRecordSize > KnownSize) Survey();
  // Beyond the file nothing was ever stored, whatever the last ID field says.
  if (KnownLast == -1 || id > static_cast<uint32_t>(KnownLast) || at + kRecordSize > KnownSize) return -1;
  return EntryWord(at + (nameNode ? kNameNodeField : 0));
}

bool XIDBase::FreeID(uint32_t id) {
  if (!RetireID(id)) return false;
  const int32_t count = CountBeforeWriting();
  const int32_t entry = static_cast<int32_t>(id);
  // The id is written above the top before the count is raised to cover it.
  WriteWords(FreeIDFile, kWordSize * (static_cast<int64_t>(count) + 1), &entry, 1);
  SetFreeCount(count + 1);
  return true;
}

bool XIDBase::RetireID(uint32_t id) {
  Survey();
  if (KnownLast == -1 || id == 0 || id > static_cast<uint32_t>(KnownLast) ||
      (static_cast<int64_t>(id) - 1) * kRecordSize + kRecordSize > KnownSize)
    return false;
  // The entry keeps its id but gets no start cluster, no name node and an in-use word of 0.
  const int32_t record[kRecordWords] = {-1, static_cast<int32_t>(id), -1, 0};
  WriteWords(IDFile, (static_cast<int64_t>(id) - 1) * kRecordSize, record, kRecordWords);
  return true;
}
