// The record store at the history's settings (cache mode 1, buffer 0,
// 512-byte clusters, levels 0): 10,000 records of 85 to 600 bytes written as
// the history writes them, field by field, beside one pwrite of each
// record's bytes into a file; then each record opened, read and closed; and
// the mount of the store, which looks at every record's clusters, beside
// reading its index and data file whole.

#include "XFileSystem/XFSWrapper.h"

#include "support/TestMachine.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kRecords = 10000;

size_t RecordSize(int i) { return 85 + static_cast<size_t>(i * 7919) % 516; }

// The pieces of one history record: two words, the kind, 24 flags, 9 numbers
// and the rest as four texts, each a count and its bytes.
void WriteRecord(XFSWrapper& store, const std::string& data) {
  size_t at = 0;
  auto piece = [&](size_t n) {
    store.WriteRecord(data.data() + at, static_cast<int>(n));
    at += n;
  };
  piece(4);
  piece(4);
  for (int i = 0; i < 25; ++i) piece(1);
  for (int i = 0; i < 9; ++i) piece(4);
  const size_t texts = data.size() - at - 16;
  for (int t = 0; t < 4; ++t) {
    piece(4);
    if (t < 3) piece(texts / 4);
    else piece(texts - 3 * (texts / 4));
  }
}

void Fill(const std::string& folder) {
  XFSWrapper store(folder, 1, 0, 512, 0);
  std::string data(600, 'x');
  for (int i = 0; i < kRecords; ++i) {
    // As the history stores a record: its id taken under the same hold.
    const XFSWrapper::Hold hold(store);
    store.CreateRecord(store.NewRecordID(), 0, true);
    WriteRecord(store, data.substr(0, RecordSize(i)));
    store.CloseRecord();
  }
}

void BM_Write10000Records(benchmark::State& state) {
  velmora::test::TestMachine machine;
  const std::filesystem::path folder = machine.Program / "history";
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    state.ResumeTiming();
    Fill(machine.ProgramWinPath() + "history");
  }
}
BENCHMARK(BM_Write10000Records)->Unit(benchmark::kMillisecond);

// The yardstick: the same records' bytes, each put into a new file by one
// pwrite, one after the other.
void BM_PwriteOfTheSameBytes(benchmark::State& state) {
  velmora::test::TestMachine machine;
  const std::filesystem::path file = machine.Program / "records";
  const std::string data(600, 'x');
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(file);
    state.ResumeTiming();
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    off_t at = 0;
    for (int i = 0; i < kRecords; ++i) {
      const size_t size = RecordSize(i);
      if (::pwrite(fd, data.data(), size, at) != static_cast<ssize_t>(size)) state.SkipWithError("pwrite failed");
      at += static_cast<off_t>(size);
    }
    ::close(fd);
  }
}
BENCHMARK(BM_PwriteOfTheSameBytes)->Unit(benchmark::kMillisecond);

void BM_OpenReadClose10000Records(benchmark::State& state) {
  velmora::test::TestMachine machine;
  std::filesystem::create_directories(machine.Program / "history");
  const std::string folder = machine.ProgramWinPath() + "history";
  Fill(folder);
  XFSWrapper store(folder, 1, 0, 512, 0);
  std::vector<char> buffer(600);
  for (auto _ : state) {
    size_t total = 0;
    for (int id = 1; id <= kRecords; ++id) {
      store.OpenRecord(id);
      for (int n; (n = store.ReadRecord(buffer.data(), 4)) > 0;) total += static_cast<size_t>(n);
      store.CloseRecord();
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_OpenReadClose10000Records)->Unit(benchmark::kMillisecond);

void BM_Mount10000Records(benchmark::State& state) {
  velmora::test::TestMachine machine;
  std::filesystem::create_directories(machine.Program / "history");
  const std::string folder = machine.ProgramWinPath() + "history";
  Fill(folder);
  for (auto _ : state) {
    XFSWrapper store(folder, 1, 0, 512, 0);
    benchmark::DoNotOptimize(store.CurrentCluster);
  }
}
BENCHMARK(BM_Mount10000Records)->Unit(benchmark::kMillisecond);

// The yardstick: xidbata and fs read whole with read().
void BM_ReadTheIndexAndDataFile(benchmark::State& state) {
  velmora::test::TestMachine machine;
  const std::filesystem::path host = machine.Program / "history";
  std::filesystem::create_directories(host);
  Fill(machine.ProgramWinPath() + "history");
  std::vector<char> buffer(65536);
  for (auto _ : state) {
    size_t total = 0;
    for (const char* name : {"xidbata", "fs"}) {
      const int fd = ::open((host / name).c_str(), O_RDONLY | O_CLOEXEC);
      for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) total += static_cast<size_t>(n);
      ::close(fd);
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_ReadTheIndexAndDataFile)->Unit(benchmark::kMillisecond);

}  // namespace
