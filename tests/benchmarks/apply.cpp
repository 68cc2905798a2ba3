// One Apply through the window, from the click to the controls read back,
// with 0, 1,000 and 10,000 snapshots stored, beside ApplySettings alone.
// Every Apply stores one more snapshot and reads the whole list again.
#include "Catalog.h"
#include "History.h"
#include "Windowmain.h"
#include "support/HistoryTesting.h"
#include "support/TestMachine.h"
#include "support/qt/ProgramFiles.h"

#include <framework/Application.h>
#include <framework/Dialogs.h>

#include <QTest>
#include <benchmark/benchmark.h>

#include <vector>

namespace {

using velmora::test::DropOptimizations;
using velmora::test::InstallProgramFiles;
using velmora::test::TestMachine;

// A program folder whose history holds count snapshots, stored before any
// timing; the store is left unmounted for whoever mounts it next.
struct StoredHistory {
  explicit StoredHistory(int count) {
    InstallProgramFiles(Machine);
    std::vector<HISTORY_EVENT> events;
    InitHistory(&events);
    HISTORY_EVENT event;
    ReadCurrentSettings(&event);
    event.Kind = HISTORY_KIND_OPTIMIZATION;
    for (int i = 0; i < count; ++i) Optimizations->AddEvent(event);
    DropOptimizations();
  }
  ~StoredHistory() { DropOptimizations(); }

  TestMachine Machine;
};

constexpr int kApplies = 5;

void BM_ApplyClick(benchmark::State& state) {
  StoredHistory history(static_cast<int>(state.range(0)));
  framework::SetMessageBoxHook([](const framework::MessageBoxCall& call) {
    return (call.Type & 0x0F) == MB_YESNO ? IDNO : IDOK;
  });
  Application->MainForm = nullptr;
  Application->CreateForm(MainWindowForm);
  TMainWindowForm* window = MainWindowForm;
  window->show();
  if (!QTest::qWaitForWindowExposed(window)) state.SkipWithError("the window was not shown");
  for (auto _ : state) QTest::mouseClick(window->SpeedButton1, Qt::LeftButton);
  state.counters["snapshots"] = static_cast<double>(window->HistoryEvents.size());
  delete window;
  MainWindowForm = nullptr;
  Application->MainForm = nullptr;
  framework::SetMessageBoxHook({});
}
BENCHMARK(BM_ApplyClick)->Arg(0)->Arg(1000)->Arg(10000)->Iterations(kApplies)->Unit(benchmark::kMillisecond);

void BM_ApplySettingsAlone(benchmark::State& state) {
  StoredHistory history(static_cast<int>(state.range(0)));
  std::vector<HISTORY_EVENT> events;
  InitHistory(&events);
  OPTIMIZATION_DATA data;
  ReadCurrentSettings(&data);
  data.NtfsDisable8dot3NameCreation = 1;
  data.MTU = 1400;
  for (auto _ : state) ApplySettings(data, HISTORY_KIND_OPTIMIZATION);
  state.counters["snapshots"] = static_cast<double>(events.size());
}
BENCHMARK(BM_ApplySettingsAlone)->Arg(0)->Arg(1000)->Arg(10000)->Iterations(kApplies)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  TApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
