// The cost of the history list, read again whole after every recording, at
// 1,000 and 10,000 stored snapshots, beside its yardstick: the same files
// read with read() and decoded into the same list; and one whole Apply in
// this process.
#include "Catalog.h"
#include "History.h"
#include "support/HistoryTesting.h"
#include "support/SettingsTesting.h"
#include "support/TestMachine.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using velmora::test::DropOptimizations;
using velmora::test::HistoryFolder;
using velmora::test::TestMachine;

// A machine whose history holds count snapshots, mounted through InitHistory.
struct StoredHistory {
  // The folder comes first, then InitHistory is handed Events; count snapshots are added that
  // differ only in MTU (0 to count − 1), and one load runs before any timing so that
  // history.Events already holds the list whose size the benchmarks report.
  explicit StoredHistory(int count) {
    HistoryFolder(Machine);
    InitHistory(&Events);
    HISTORY_EVENT event;
    event.Kind = HISTORY_KIND_OPTIMIZATION;
    event.RegisteredOwner = "Registered owner";
    event.LegalNoticeCaption = "Notice";
    for (int i = 0; i < count; ++i) {
      event.MTU = static_cast<DWORD>(i);
      Optimizations->AddEvent(event);
    }
    LoadHistoryEvents();
  }
  // The destructor body runs before Machine is destroyed, so the optimizations are dropped while
  // the machine's folder still exists.
  ~StoredHistory() { DropOptimizations(); }

  TestMachine Machine;
  std::vector<HISTORY_EVENT> Events;
};

// Each iteration reads the whole stored list again, as happens after every recording; the reported
// size shows how many snapshots one load returns.
void BM_LoadHistoryEvents(benchmark::State& state) {
  StoredHistory history(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    LoadHistoryEvents();
    benchmark::DoNotOptimize(history.Events.data());
  }
  state.counters["snapshots"] = static_cast<double>(history.Events.size());
}
BENCHMARK(BM_LoadHistoryEvents)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Reads in 64 KiB chunks until read returns 0 at the end of the file or a negative value.
std::string ReadAll(const std::filesystem::path& path) {
  std::string bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  char buffer[65536];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<size_t>(n));
  ::close(fd);
  return bytes;
}

// memcpy reads four bytes at any offset without an aligned load; the bytes are taken in the host's
// order.
uint32_t Word(const std::string& bytes, size_t at) {
  uint32_t value;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

// A record's bytes gathered from its chain of 512-byte clusters.
std::string RecordBytes(const std::string& fs, uint32_t start) {
  // The first cluster keeps the record's length at offset 16; each cluster keeps its used byte
  // count at 0, the offset of the next cluster at 12 and its data from 20, and 0xFFFFFFFF ends the
  // chain. If each 512-byte cluster carries 492 bytes after its 20-byte header, a 600-byte record
  // is gathered as 492 bytes and then 108.
  const uint32_t length = Word(fs, start + 16);
  std::string bytes;
  for (uint32_t cluster = start; bytes.size() < length && cluster != 0xFFFFFFFFu;
       cluster = Word(fs, cluster + 12))
    bytes.append(fs, cluster + 20, Word(fs, cluster));
  return bytes;
}

// The yardstick: xidbata and fs read whole, every record decoded field by
// field into the same list.
void BM_ReadAndDecodeTheSameFiles(benchmark::State& state) {
  // Each iteration clears the list and rereads both files, so it pays for the same whole reload as
  // BM_LoadHistoryEvents.
  StoredHistory history(static_cast<int>(state.range(0)));
  const std::filesystem::path folder = history.Machine.Program / "history";
  std::vector<HISTORY_EVENT> events;
  for (auto _ : state) {
    events.clear();
    const std::string index = ReadAll(folder / "xidbata");
    const std::string fs = ReadAll(folder / "fs");
    HISTORY_EVENT event;
    // Each index entry is 16 bytes, and its first word is the record's offset in fs; a trailing
    // partial entry is ignored, so an index of 170 bytes gives 10 entries.
    for (size_t entry = 0; entry + 16 <= index.size(); entry += 16) {
      const std::string record = RecordBytes(fs, Word(index, entry));
      event.Deleted = static_cast<int32_t>(Word(record, 0));
      // A deleted record is skipped, but it still takes its place in the numbering of RecordID
      // below.
      if (event.Deleted != 0) continue;
      event.Time = static_cast<int32_t>(Word(record, 4));
      event.Kind = static_cast<BYTE>(record[8]);
      size_t at = 9;
// The flag and number macros expand to one statement per field, in the order the macros list them:
// one byte for each flag, then four bytes for each number.
#define VELMORA_DECODE_FLAG(f) event.f = static_cast<BYTE>(record[at++]);
      VELMORA_FLAGS(VELMORA_DECODE_FLAG)
#define VELMORA_DECODE_NUMBER(f) \
  event.f = Word(record, at);    \
  at += 4;
      VELMORA_NUMBERS(VELMORA_DECODE_NUMBER)
#undef VELMORA_DECODE_FLAG
#undef VELMORA_DECODE_NUMBER
      StringXP<char>* texts[] = {&event.RegisteredOwner, &event.RegisteredOrganization,
                                 &event.LegalNoticeCaption, &event.LegalNoticeText};
      // Each text is a four-byte count followed by that many bytes, so at advances by 4 + n.
      for (StringXP<char>* text : texts) {
        const uint32_t n = Word(record, at);
        *text = record.substr(at + 4, n).c_str();
        at += 4 + n;
      }
      // The record's 1-based position in the index: the entry at byte 32 gets 3.
      event.RecordID = static_cast<int32_t>(entry / 16 + 1);
      event.Found = 1;
      events.push_back(event);
    }
    benchmark::DoNotOptimize(events.data());
  }
  // After timing, the decoded list must be as long as the program's own list, or the two
  // benchmarks would not have done the same work.
  if (events.size() != history.Events.size()) state.SkipWithError("the decoding found other events");
  state.counters["snapshots"] = static_cast<double>(events.size());
}
BENCHMARK(BM_ReadAndDecodeTheSameFiles)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// One whole ApplySettings per iteration against the stored history, fixed at three iterations.
void BM_ApplySettings(benchmark::State& state) {
  StoredHistory history(static_cast<int>(state.range(0)));
  OPTIMIZATION_DATA data;
  data.ClassicShell = 1;
  data.MTU = 1400;
  for (auto _ : state) ApplySettings(data, HISTORY_KIND_OPTIMIZATION);
  state.counters["snapshots"] = static_cast<double>(history.Events.size());
}
BENCHMARK(BM_ApplySettings)->Arg(1000)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
