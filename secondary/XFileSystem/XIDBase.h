// The record index: record id -> start cluster, with a stack of freed ids.
#pragma once

#include "XFileSystem/StoreFile.h"

#include <cstdint>
#include <string>
#include <vector>

class XIDBase {
 public:
  // An IDRecord of xidbata and a word of xidrbata.
  static constexpr int64_t kRecordSize = 16;
  static constexpr int64_t kWordSize = 4;

  // Opens or creates xidbata and xidrbata in folder; 3001 when either cannot
  // be had or does not hold a well-formed table. An xidrbata left empty by a
  // creation that never finished (no record indexed yet) is created afresh.
  explicit XIDBase(const std::string& folder);
  XIDBase(const XIDBase&) = delete;
  XIDBase& operator=(const XIDBase&) = delete;
  XIDBase(XIDBase&&) = default;
  XIDBase& operator=(XIDBase&&) = default;

  // Throws what SetRecord would throw for this id.
  void CheckID(uint32_t id);
  // True when the record was appended, false when it overwrote one in place.
  bool SetRecord(uint32_t id, int32_t startCluster, int32_t nameNode);
  // The record's NameNode (flag set) or StartCluster; -1 for no such id.
  // While the id lies inside the table as last seen, the entry comes from
  // the entries read ahead, or one read brings it with those that follow.
  int32_t GetRecord(uint32_t id, bool nameNode);
  int32_t LastID();
  bool FreeID(uint32_t id);
  // Frees the id's entry as FreeID does but keeps the id off the free-id
  // stack: for a record taken out of use because it cannot be read back,
  // whose id is never offered again, so that new records keep following the
  // old ones in id order. False when there is no such id.
  bool RetireID(uint32_t id);
  int32_t RecordCount();
  int32_t FreeCount();
  int32_t NextFreeID();
  // Makes the files changed since the last flush durable; false when the
  // disk did not take them.
  bool Flush();
  // Other processes may have changed the index since: the next use looks at
  // it again (see Survey), and the entries read ahead are dropped.
  void Forget() {
    Fresh = false;
    Ahead.clear();
  }

  StoreFile IDFile;
  StoreFile FreeIDFile;

 private:
  // The table's size, last id and free count as this object last saw them
  // and has changed them since (free count -1: unknown). Records are only
  // ever added at the end and an entry's id never changes, so the last id is
  // read again only when the size changed. A free count seen as 0 is taken
  // again while the size stays (FreeCarried): ids that another process freed
  // meanwhile only mean that no id is reused yet. Any other count is read
  // again at every look, and so is a carried 0 before the stack is written,
  // which must not lose what another process pushed.
  int64_t KnownSize = -1;
  int32_t KnownLast = -1;
  int32_t KnownFree = -1;
  bool FreeCarried = false;
  bool Fresh = false;
  // Bytes of xidbata from AheadOffset, read in one go for the entries that
  // follow: a listing of the records costs one read per block of entries.
  // Dropped at every write of this object and every Forget.
  int64_t AheadOffset = 0;
  std::vector<uint8_t> Ahead;

  void Survey();
  int32_t CountBeforeWriting();
  int32_t EntryWord(int64_t offset);
  void SetFreeCount(int32_t count);
  int32_t ReadWord(const StoreFile& file, int64_t offset);
  void WriteWords(StoreFile& file, int64_t offset, const int32_t* words, size_t count);
};
