// One Apply through the window, from the click to the controls read back,
// with 0, 1,000 and 10,000 snapshots stored, beside ApplySettings alone; and
// ApplySettings as a program's first Apply, each in a process of its own
// (the first calls of a fresh process pay for its heap), alternating two
// records that differ in every setting so that every setting is written.
// Every Apply stores one more snapshot and reads the whole list again.
#include "Catalog.h"
#include "ErrorLog/ErrorLog.h"
#include "History.h"
#include "Windowmain.h"
#include "support/HistoryTesting.h"
#include "support/TestMachine.h"
#include "support/qt/ProgramFiles.h"

#include <framework/Application.h>
#include <framework/Dialogs.h>

#include <platform/Machine.h>

#include <QTest>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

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

const char* const kChildMode = "--apply-in-this-process";

// One of two records that differ in every setting.
OPTIMIZATION_DATA Alternate(int which) {
  OPTIMIZATION_DATA data;
  const BYTE on = which == 0 ? 1 : 0;
  for (BYTE* flag : {&data.ClassicShell, &data.SeparateProcess, &data.NtfsDisable8dot3NameCreation,
                     &data.NetworkPrinters, &data.NetworkScheduledTasks, &data.MinAnimate,
                     &data.DisablePagingExecutive, &data.NtfsDisableLastAccessUpdate, &data.CdfsCache,
                     &data.AlwaysUnloadDLL, &data.AutoEndTasks, &data.AutoRestartShell, &data.KernelResident,
                     &data.IOPageLockLimit, &data.LargeSystemCache, &data.CdromAutoRun,
                     &data.ClearPageFileAtShutdown, &data.NoInstrumentation, &data.DefaultSeparateVDM,
                     &data.EnablePMTUDiscovery, &data.SackOpts, &data.Tcp1323Opts, &data.EnableDVDUI,
                     &data.LegalNotice})
    *flag = on;
  // KernelResident and DisablePagingExecutive share one value.
  data.KernelResident = data.DisablePagingExecutive;
  DWORD n = which == 0 ? 1000 : 2000;
  for (DWORD* number : {&data.ContigFileAllocSize, &data.MenuShowDelay, &data.WaitToKillServiceTimeout,
                        &data.WaitToKillAppTimeout, &data.HungAppTimeout, &data.MTU, &data.TCPWindowSize,
                        &data.DefaultTTL, &data.SpecialPollInterval})
    *number = n++;
  const std::string tag = which == 0 ? "first" : "second";
  data.RegisteredOwner = "Owner " + tag;
  data.RegisteredOrganization = "Firm " + tag;
  data.LegalNoticeCaption = "Notice " + tag;
  data.LegalNoticeText = "Text " + tag;
  return data;
}

// The child: mounts the history of the machine and program folder given,
// reads the current settings, applies one of the two records and prints the
// nanoseconds the Apply took.
int ApplyInThisProcess(char** argv) {
  platform::SelectMachine(argv[2]);
  ProgramFolder = argv[3];
  std::vector<HISTORY_EVENT> events;
  InitHistory(&events);
  // As in the program, whose window shows the current settings before its
  // Apply button can be pressed.
  OPTIMIZATION_DATA shown;
  ReadCurrentSettings(&shown);
  const OPTIMIZATION_DATA data = Alternate(std::atoi(argv[4]));
  const auto start = std::chrono::steady_clock::now();
  ApplySettings(data, HISTORY_KIND_OPTIMIZATION);
  const auto took = std::chrono::steady_clock::now() - start;
  std::printf("%lld\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(took).count()));
  return 0;
}

// Nanoseconds of one Apply in a new process of this program; -1 on failure.
long long ApplyInAFreshProcess(const TestMachine& machine, int which) {
  int out[2];
  if (pipe(out) != 0) return -1;
  const std::string machineFolder = machine.Machine.string();
  const std::string program = machine.ProgramWinPath();
  const std::string record = std::to_string(which);
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execl("/proc/self/exe", "bench_apply", kChildMode, machineFolder.c_str(), program.c_str(), record.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char buffer[64];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty()) return -1;
  return std::atoll(text.c_str());
}

void BM_ApplySettingsInAFreshProcess(benchmark::State& state) {
  StoredHistory history(static_cast<int>(state.range(0)));
  int which = 0;
  for (auto _ : state) {
    const long long took = ApplyInAFreshProcess(history.Machine, which);
    which = 1 - which;
    if (took < 0) {
      state.SkipWithError("the Apply's process failed");
      break;
    }
    state.SetIterationTime(static_cast<double>(took) / 1e9);
  }
}
BENCHMARK(BM_ApplySettingsInAFreshProcess)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(kApplies)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], kChildMode) == 0) return ApplyInThisProcess(argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  TApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
