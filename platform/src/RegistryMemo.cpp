#include "RegistryMemo.h"

#include <atomic>
#include <functional>
#include <utility>

namespace platform::registry {
namespace {

// The head's byte that says that the index has been set up.
const size_t kInitialisedAt = 12;

void CopyHead(const volatile uint32_t* from, uint32_t* to, size_t words) {
  for (size_t i = 0; i < words; ++i) to[i] = from[i];
}

}  // namespace

size_t ReadOfHash::operator()(const ReadOf& read) const {
  size_t hash = std::hash<const void*>()(read.Statement);
  auto mix = [&hash](size_t part) { hash ^= part + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2); };
  mix(std::hash<int64_t>()(read.Id));
  mix(static_cast<size_t>(read.Kind));
  mix(std::hash<int64_t>()(read.Number));
  mix(std::hash<std::string>()(read.Bytes));
  return hash;
}

// Read as sqlite's own readers read it before they lock anything: the first
// copy, a barrier, then the second copy, which a commit rewrites first.
bool ReadMemo::ReadHead(sqlite3* db, Head& head) {
  if (Index == nullptr) {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || file == nullptr ||
        file->pMethods == nullptr || file->pMethods->iVersion < 2)
      return false;
    volatile void* region = nullptr;
    // Region 0 is mapped once the connection has read in write-ahead mode;
    // before that there is nothing to compare.
    if (file->pMethods->xShmMap(file, 0, 32768, 0, &region) != SQLITE_OK || region == nullptr) return false;
    Index = static_cast<const volatile uint32_t*>(region);
  }
  Head second;
  CopyHead(Index, head.data(), kHeadWords);
  std::atomic_thread_fence(std::memory_order_acquire);
  CopyHead(Index + kHeadWords, second.data(), kHeadWords);
  return head == second && reinterpret_cast<const unsigned char*>(head.data())[kInitialisedAt] != 0;
}

bool ReadMemo::Check(sqlite3* db) {
  Head head;
  const bool known = ReadHead(db, head);
  if (known && Known && head == Seen) return true;
  Rows.clear();
  Known = known;
  Seen = head;
  return known;
}

const Row* ReadMemo::Find(const ReadOf& read) const {
  const auto it = Rows.find(read);
  return it == Rows.end() ? nullptr : &it->second;
}

const Row& ReadMemo::Keep(ReadOf read, Row row) {
  if (Rows.size() >= kMostRows) Rows.clear();
  return Rows.insert_or_assign(std::move(read), std::move(row)).first->second;
}

void ReadMemo::Clear() {
  Rows.clear();
  Index = nullptr;
  Known = false;
}

}  // namespace platform::registry
