// Mounts stores built from mutated files and runs the record operations on
// them: every operation must end normally or in one of the store's integer
// codes, never in a crash, another exception or an endless loop, and a read
// must never deliver more than it was asked for or touch the buffer beyond
// what it delivered; afterwards no two records share a cluster. A second
// pass cuts the data file of sound stores short: the records still whole
// read back, those cut stay hidden, and the records added afterwards read
// back, share no cluster and do not fail. CI runs a short fixed-seed pass of
// each; VELMORA_STOREFUZZ_SECONDS and VELMORA_STOREFUZZ_SEED make a longer
// or another run.

#include "XFileSystem/XFSWrapper.h"

#include "support/StoreChains.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using velmora::test::ReadHostFile;
using velmora::test::SharedClusters;
using velmora::test::TakenRuns;
using velmora::test::TestMachine;
using velmora::test::WriteHostFile;

const char* const kFiles[] = {"fsclsize", "fs", "fsinf0", "fsinf1", "fsinf2", "xidbata", "xidrbata", "xtdata"};

uint64_t EnvNumber(const char* name, uint64_t fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != 0 ? std::strtoull(text, nullptr, 10) : fallback;
}

class Fuzzer {
 public:
  Fuzzer(uint64_t seed) : Random(seed) {
    Folder = Machine.Program / "history";
    Win = Machine.ProgramWinPath() + "history";
  }

  // One round: a valid store of random geometry and content, its files
  // mutated, then mounted and worked on.
  void Round() {
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder);
    const int base = std::array<int, 4>{8, 16, 64, 512}[Pick(4)];
    const uint8_t levels = static_cast<uint8_t>(Pick(3));
    try {
      XFSWrapper store(Win, static_cast<uint8_t>(Pick(5)), 64, base, levels);
      Work(store, 1 + Pick(12));
    } catch (int) {
      ++Failures;
    }
    Mutate();
    try {
      XFSWrapper store(Win, static_cast<uint8_t>(Pick(5)), 64, Pick(4) == 0 ? base : -1, levels);
      Work(store, 1 + Pick(20));
      const std::vector<std::string> shared = SharedClusters(Folder);
      EXPECT_TRUE(shared.empty()) << "records " << shared.front() << " share a cluster";
    } catch (int) {
      ++Failures;
    }
    ++Rounds;
  }

  // One round of the second pass: a sound store of random geometry, records
  // written and some deleted, fs cut at a random length, then mounted
  // again and records added.
  void CutRound() {
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder);
    const int base = std::array<int, 4>{8, 16, 64, 512}[Pick(4)];
    const uint8_t levels = static_cast<uint8_t>(Pick(3));
    std::map<int, std::string> stored;
    {
      XFSWrapper store(Win, static_cast<uint8_t>(Pick(5)), 64, base, levels);
      const uint32_t records = 1 + Pick(12);
      for (uint32_t r = 0; r < records; ++r) {
        if (!stored.empty() && Pick(4) == 0) {
          const auto victim = std::next(stored.begin(), Pick(static_cast<uint32_t>(stored.size())));
          ASSERT_TRUE(store.OpenRecord(victim->first));
          store.DeleteRecord();
          stored.erase(victim);
        }
        const int id = store.NewRecordID();
        stored[id] = Add(store, id, static_cast<size_t>(Pick(4 * static_cast<uint32_t>(base) << levels)));
      }
    }
    // Half of the cuts fall on the start of a record's cluster, as a file
    // system that lost the clusters written last leaves it.
    std::string fs = ReadHostFile(Folder / "fs");
    const std::vector<velmora::test::TakenRun> clusters = TakenRuns(Folder);
    fs.resize(!clusters.empty() && Pick(2) == 0 ? clusters[Pick(static_cast<uint32_t>(clusters.size()))].Offset
                                                 : Pick(static_cast<uint32_t>(fs.size()) + 1));
    WriteHostFile(Folder / "fs", fs);

    XFSWrapper store(Win, static_cast<uint8_t>(Pick(5)), 64, -1, levels);
    const int count = store.RecordCount();
    std::set<int> hidden;
    for (int id = 1; id <= count; ++id) {
      const std::string back = ReadBack(store, id);
      if (back == kNothing) hidden.insert(id);
      else if (!stored.count(id) || back != stored[id]) ADD_FAILURE() << "record " << id << " reads back changed";
    }
    std::map<int, std::string> added;
    const uint32_t adds = 1 + Pick(5);
    try {
      for (uint32_t a = 0; a < adds; ++a) {
        const int id = store.NewRecordID();
        added[id] = Add(store, id, static_cast<size_t>(Pick(3 * static_cast<uint32_t>(base) << levels)));
      }
    } catch (int) {
      ++FailedAdds;
    }
    const std::vector<velmora::test::TakenRun> runs = TakenRuns(Folder);
    bool sameStart = false;
    for (size_t i = 0; i < runs.size(); ++i)
      for (size_t j = i + 1; j < runs.size(); ++j)
        sameStart = sameStart || (runs[i].Id != runs[j].Id && runs[i].Offset == runs[j].Offset);
    SameStart += sameStart;
    Shared += !SharedClusters(Folder).empty();
    // A freed id offered again for an add holds its new record.
    bool shownAgain = false;
    for (int id : hidden) shownAgain = shownAgain || (!added.count(id) && ReadBack(store, id) != kNothing);
    ShownAgain += shownAgain;
    for (const auto& [id, bytes] : added) Changed += ReadBack(store, id) != bytes;
    ++Rounds;
  }

  uint64_t Rounds = 0, Operations = 0, Failures = 0;
  // Rounds of the second pass in which, after the adds, two records began
  // on one cluster, two records took one byte of fs, an id hidden after
  // the mount showed a record again, or an add failed; and new records that
  // did not read back as written.
  uint64_t SameStart = 0, Shared = 0, ShownAgain = 0, FailedAdds = 0, Changed = 0;

 private:
  static constexpr const char* kNothing = "<none>";

  // A new record of n random bytes under id, written in a few pieces.
  std::string Add(XFSWrapper& store, int id, size_t n) {
    const std::string data = Data(n);
    const XFSWrapper::Hold hold(store);
    const XFSWrapper::ClosingScope closing(store);
    if (!store.CreateRecord(id, static_cast<int>(Pick(3000)), true)) {
      store.CloseRecord();
      ADD_FAILURE() << "id " << id << " offered for a new record holds one";
      return {};
    }
    for (size_t at = 0; at < data.size();) {
      const size_t piece = std::min(data.size() - at, static_cast<size_t>(1 + Pick(700)));
      store.WriteRecord(data.data() + at, static_cast<int>(piece));
      at += piece;
    }
    store.CloseRecord();
    return data;
  }

  // The record's bytes, or kNothing when the id holds none or it cannot be
  // read back.
  std::string ReadBack(XFSWrapper& store, int id) {
    std::string back;
    try {
      if (!store.OpenRecord(id)) return kNothing;
      char buffer[256];
      for (int n; (n = store.ReadRecord(buffer, sizeof buffer)) > 0;) back.append(buffer, static_cast<size_t>(n));
    } catch (int) {
      back = kNothing;
    }
    store.CloseRecord();
    return back;
  }

  uint32_t Pick(uint32_t n) { return static_cast<uint32_t>(Random() % n); }

  std::string Data(size_t n) {
    std::string bytes(n, '\0');
    for (char& b : bytes) b = static_cast<char>(Random());
    return bytes;
  }

  void Mutate() {
    const int edits = 1 + static_cast<int>(Pick(6));
    for (int e = 0; e < edits; ++e) {
      const char* name = kFiles[Pick(std::size(kFiles))];
      const std::filesystem::path path = Folder / name;
      if (!std::filesystem::exists(path)) continue;
      std::string bytes = ReadHostFile(path);
      switch (Pick(5)) {
        case 0:  // a flipped byte
          if (!bytes.empty()) bytes[Pick(static_cast<uint32_t>(bytes.size()))] ^= static_cast<char>(1 + Pick(255));
          break;
        case 1: {  // a word set to a telling value
          static const int32_t values[] = {0, -1, -2, 1, 4, 16, 20, 511, 512, 513, 532, 0x7FFFFFFF,
                                           static_cast<int32_t>(0x80000000), 0x40000000, 1064};
          if (bytes.size() >= 4) {
            const size_t at = Pick(static_cast<uint32_t>(bytes.size() - 3)) & ~size_t{Pick(2) ? 3u : 0u};
            const int32_t v = values[Pick(std::size(values))];
            std::memcpy(&bytes[at], &v, 4);
          }
          break;
        }
        case 2:  // cut short
          bytes.resize(bytes.empty() ? 0 : Pick(static_cast<uint32_t>(bytes.size())));
          break;
        case 3:  // grown
          bytes += Data(1 + Pick(40));
          break;
        default:  // replaced by noise
          bytes = Data(Pick(64));
          break;
      }
      WriteHostFile(path, bytes);
    }
  }

  void Work(XFSWrapper& store, uint32_t steps) {
    for (uint32_t s = 0; s < steps; ++s) {
      ++Operations;
      try {
        Step(store);
      } catch (int) {
        ++Failures;
        store.CloseRecord();
      }
    }
  }

  void Step(XFSWrapper& store) {
    const int id = static_cast<int>(Pick(store.RecordCount() + 3));
    switch (Pick(4)) {
      case 0: {
        if (!store.CreateRecord(store.NewRecordID(), static_cast<int>(Pick(3000)), true)) {
          store.CloseRecord();
          break;
        }
        const uint32_t pieces = 1 + Pick(6);
        for (uint32_t p = 0; p < pieces; ++p) {
          const std::string data = Data(Pick(700));
          store.WriteRecord(data.data(), static_cast<int>(data.size()));
        }
        store.CloseRecord();
        break;
      }
      case 1:
        if (store.CreateRecord(id, 0, false)) {
          const std::string data = Data(Pick(100));
          store.WriteRecord(data.data(), static_cast<int>(data.size()));
        }
        store.CloseRecord();
        break;
      case 2:
        if (store.OpenRecord(id)) store.DeleteRecord();
        break;
      default:
        if (store.OpenRecord(id)) ReadAll(store);
        store.CloseRecord();
        break;
    }
  }

  void ReadAll(XFSWrapper& store) {
    constexpr size_t kGuard = 16;
    std::vector<char> buffer;
    for (int round = 0; round < 64; ++round) {
      const int asked = static_cast<int>(1 + Pick(900));
      buffer.assign(static_cast<size_t>(asked) + kGuard, '\x5A');
      const int got = store.ReadRecord(buffer.data(), asked);
      ASSERT_GE(got, 0);
      ASSERT_LE(got, asked);
      for (size_t i = static_cast<size_t>(got); i < buffer.size(); ++i)
        ASSERT_EQ(buffer[i], '\x5A') << "a read touched bytes it did not deliver";
      if (got == 0) return;
    }
  }

  TestMachine Machine;
  std::filesystem::path Folder;
  std::string Win;
  std::mt19937_64 Random;
};

TEST(StoreFuzz, MutatedStoresFailOnlyInTheirOwnWay) {
  const uint64_t seed = EnvNumber("VELMORA_STOREFUZZ_SEED", 20240521);
  const uint64_t seconds = EnvNumber("VELMORA_STOREFUZZ_SECONDS", 0);
  Fuzzer fuzzer(seed);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  // The fixed pass: a set number of rounds, the same every run.
  const uint64_t rounds = seconds == 0 ? 250 : UINT64_MAX;
  while (fuzzer.Rounds < rounds && (seconds == 0 || std::chrono::steady_clock::now() < until)) {
    fuzzer.Round();
    if (::testing::Test::HasFatalFailure()) break;
  }
  std::printf("store fuzz: seed %llu, %llu rounds, %llu operations, %llu store failures\n",
              static_cast<unsigned long long>(seed), static_cast<unsigned long long>(fuzzer.Rounds),
              static_cast<unsigned long long>(fuzzer.Operations),
              static_cast<unsigned long long>(fuzzer.Failures));
}

TEST(StoreFuzz, CutDataFilesNeverJoinTwoRecords) {
  const uint64_t seed = EnvNumber("VELMORA_STOREFUZZ_SEED", 20240521);
  const uint64_t seconds = EnvNumber("VELMORA_STOREFUZZ_SECONDS", 0);
  Fuzzer fuzzer(seed);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  const uint64_t rounds = seconds == 0 ? 500 : UINT64_MAX;
  while (fuzzer.Rounds < rounds && (seconds == 0 || std::chrono::steady_clock::now() < until)) {
    fuzzer.CutRound();
    if (::testing::Test::HasFatalFailure()) break;
  }
  std::printf("store fuzz, cut data files: seed %llu, %llu rounds; after the adds %llu with two records on one "
              "start cluster, %llu with two records on one cluster, %llu with a hidden id shown again, %llu with "
              "a failed add; %llu new records changed\n",
              static_cast<unsigned long long>(seed), static_cast<unsigned long long>(fuzzer.Rounds),
              static_cast<unsigned long long>(fuzzer.SameStart), static_cast<unsigned long long>(fuzzer.Shared),
              static_cast<unsigned long long>(fuzzer.ShownAgain), static_cast<unsigned long long>(fuzzer.FailedAdds),
              static_cast<unsigned long long>(fuzzer.Changed));
  EXPECT_EQ(fuzzer.SameStart, 0u);
  EXPECT_EQ(fuzzer.Shared, 0u);
  EXPECT_EQ(fuzzer.ShownAgain, 0u);
  EXPECT_EQ(fuzzer.FailedAdds, 0u);
  EXPECT_EQ(fuzzer.Changed, 0u);
}

}  // namespace
