// The rows that the reads of the registry's calls gave, kept while the
// database stays as it was. Every commit of any connection rewrites the head
// of the write-ahead log's shared index, and that head is read without a
// transaction: a call whose rows are all remembered starts no transaction,
// and nothing is held open in the database between calls.
#pragma once

#include <sqlite3.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::registry {

// One column of a row as it was read.
struct Cell {
  bool Null = true;
  int64_t Number = 0;
  std::string Bytes;
};

// The row a statement gave; no cells when it gave none.
using Row = std::vector<Cell>;

// What a read asked: its statement, the key id bound to ?1 and what is bound
// to ?2, a number or bytes, if anything.
struct ReadOf {
  enum class Second { None, Number, Bytes };

  const void* Statement = nullptr;
  int64_t Id = 0;
  Second Kind = Second::None;
  int64_t Number = 0;
  std::string Bytes;

  bool operator==(const ReadOf&) const = default;
};

struct ReadOfHash {
  size_t operator()(const ReadOf& read) const;
};

class ReadMemo {
 public:
  // Forgets every row unless the database of db is known to be unchanged
  // since they were read; false when its state cannot be told, and then
  // nothing may be kept. A row read after a true answer is at least as new
  // as the state it is kept for, so a change meanwhile only costs a reread.
  bool Check(sqlite3* db);
  const Row* Find(const ReadOf& read) const;
  const Row& Keep(ReadOf read, Row row);
  void Clear();

 private:
  // The head of the log's index, as sqlite keeps it: two copies of twelve
  // words, equal unless a commit is rewriting them.
  static const size_t kHeadWords = 12;
  using Head = std::array<uint32_t, kHeadWords>;
  bool ReadHead(sqlite3* db, Head& head);

  // Enough for every key the settings reach, and a bound for a program that
  // enumerates a large key.
  static const size_t kMostRows = 4096;

  // The index as the connection maps it, which stays in place while the
  // connection is open.
  const volatile uint32_t* Index = nullptr;
  bool Known = false;
  Head Seen{};
  std::unordered_map<ReadOf, Row, ReadOfHash> Rows;
};

}  // namespace platform::registry
