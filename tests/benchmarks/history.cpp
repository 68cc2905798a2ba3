// The cost of the history list and of one whole Apply with 1,000 and 10,000
// stored snapshots. Nothing is cached, so both grow with the number stored.
#include "Catalog.h"
#include "History.h"
#include "support/HistoryTesting.h"
#include "support/TestMachine.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using velmora::test::DropOptimizations;
using velmora::test::HistoryFolder;
using velmora::test::TestMachine;

// A machine whose history holds count snapshots, mounted through InitHistory.
struct StoredHistory {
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
  ~StoredHistory() { DropOptimizations(); }

  TestMachine Machine;
  std::vector<HISTORY_EVENT> Events;
};

void BM_LoadHistoryEvents(benchmark::State& state) {
  StoredHistory history(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    LoadHistoryEvents();
    benchmark::DoNotOptimize(history.Events.data());
  }
  state.counters["snapshots"] = static_cast<double>(history.Events.size());
}
BENCHMARK(BM_LoadHistoryEvents)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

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
