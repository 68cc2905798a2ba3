// The clusters that the in-use records of a store folder take in its data
// file, read straight from the files, whatever the store makes of them: a
// record takes its start cluster and every cluster its chain leads on to
// while the links hold, so that two records on one cluster show however
// their chains came to meet.
#pragma once

#include "support/TestMachine.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace velmora::test {

struct TakenRun {
  int64_t Offset;
  int64_t End;
  int Id;
};

inline int32_t StoredWord(const std::string& bytes, int64_t at) {
  int32_t value = 0;
  if (at >= 0 && at + 4 <= static_cast<int64_t>(bytes.size())) std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

// The 20-byte cluster headers of a data file, read where they are asked for:
// a damaged store's fs may be large.
class StoredHeaders {
 public:
  explicit StoredHeaders(const std::filesystem::path& fs)
      : File(fs, std::ios::binary), Size(static_cast<int64_t>(std::filesystem::file_size(fs))) {}
  // The header at offset, "" when fs does not hold one there.
  std::string At(int64_t offset) {
    if (offset < 0 || offset + 20 > Size) return "";
    std::string bytes(20, '\0');
    File.seekg(offset);
    File.read(bytes.data(), 20);
    return bytes;
  }
  std::ifstream File;
  int64_t Size;
};

// The runs of fs taken by the in-use records of the store in folder: the
// ids up to the last entry's, whose start cluster is not -1. A cluster
// counts where fs holds its header; one whose size class the store does not
// have takes its header only.
inline std::vector<TakenRun> TakenRuns(const std::filesystem::path& folder) {
  const std::string geometry = ReadHostFile(folder / "fsclsize");
  const std::string index = ReadHostFile(folder / "xidbata");
  std::vector<TakenRun> runs;
  if (geometry.size() < 5 || index.size() < 16 || !std::filesystem::exists(folder / "fs")) return runs;
  StoredHeaders fs(folder / "fs");
  const int64_t base = StoredWord(geometry, 0);
  const int levels = static_cast<uint8_t>(geometry[4]);
  const int64_t last = StoredWord(index, static_cast<int64_t>(index.size()) - 12);
  for (int64_t id = 1; id <= last && id * 16 <= static_cast<int64_t>(index.size()); ++id) {
    int64_t cluster = StoredWord(index, (id - 1) * 16);
    std::string header = fs.At(cluster);
    if (header.empty()) continue;
    const int sizeClass = static_cast<uint8_t>(header[4]);
    const int64_t clusterBytes = 20 + (sizeClass <= levels && levels <= 30 ? base << sizeClass : 0);
    // A chain of more clusters than fs has headers runs in a circle.
    for (int64_t step = 0; step <= fs.Size / 20; ++step) {
      runs.push_back({cluster, cluster + clusterBytes, static_cast<int>(id)});
      const int64_t next = StoredWord(header, 12);
      std::string following = fs.At(next);
      if (following.empty() || StoredWord(following, 8) != cluster) break;
      cluster = next;
      header = std::move(following);
    }
  }
  return runs;
}

// Every two in-use records that take one byte of fs, as "3 and 5 at 1596";
// empty when no two do.
inline std::vector<std::string> SharedClusters(const std::filesystem::path& folder) {
  const std::vector<TakenRun> runs = TakenRuns(folder);
  std::vector<std::string> shared;
  for (size_t i = 0; i < runs.size(); ++i)
    for (size_t j = i + 1; j < runs.size(); ++j) {
      const TakenRun& a = runs[i];
      const TakenRun& b = runs[j];
      if (a.Id != b.Id && a.Offset < b.End && b.Offset < a.End)
        shared.push_back(std::to_string(std::min(a.Id, b.Id)) + " and " + std::to_string(std::max(a.Id, b.Id)) +
                         " at " + std::to_string(std::max(a.Offset, b.Offset)));
    }
  return shared;
}

}  // namespace velmora::test
