// The main window's costs: the start of the program to its shown window and
// its resident memory, each beside two floors: the main window's form alone,
// built from its form description and reading nothing, and a bare window of
// the same toolkit; the display of every setting on a shown window; a
// language round trip.
//
// The start is timed from the fork to the moment the window is registered
// (FindWindowA finds it), without changing any of the programs: a form
// registers on its first Show event, after its construction, the program's
// start-up work and the layout, just before the first paint is queued. The
// programs run on the offscreen platform, where no window system reports the
// paint. The session folder is watched for the registration rather than
// searched over and over, so that the timing takes no processor time from a
// program while it starts.
#include "History.h"
#include "UiTexts.h"
#include "Windowmain.h"
#include "support/HistoryTesting.h"
#include "support/TestMachine.h"
#include "support/qt/ProgramFiles.h"

#include <framework/Application.h>
#include <framework/Dialogs.h>
#include <platform/Windows.h>
#include <win/window.h>

#include <QAction>
#include <QTest>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using velmora::test::DropOptimizations;
using velmora::test::InstallProgramFiles;
using velmora::test::TestMachine;

struct Program {
  const char* Executable;
  const char* ClassName;
};
const Program kVelmora{VELMORA_EXE, "TMainWindowForm"};
const Program kFormFloor{FORM_FLOOR, "TFormFloorForm"};
const Program kBare{BARE_WINDOW, "TBareWindowForm"};

// A machine and program folder of the run's own, with the program in it.
struct ProgramFolder {
  explicit ProgramFolder(const Program& program) {
    InstallProgramFiles(Machine);
    Executable = Machine.Program / fs::path(program.Executable).filename();
    fs::copy_file(program.Executable, Executable);
    fs::create_directories(Machine.Root / "runtime");
    fs::permissions(Machine.Root / "runtime", fs::perms::owner_all);
  }

  TestMachine Machine;
  fs::path Executable;
};

pid_t Start(const ProgramFolder& folder) {
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("XDG_RUNTIME_DIR", (folder.Machine.Root / "runtime").c_str(), 1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execl(folder.Executable.c_str(), folder.Executable.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// Wakes at every name made in the session folder, where a window registers;
// made before the program starts, so that no registration goes unseen.
class SessionWatch {
 public:
  // Without the watch every wait would last its whole time, and the starts
  // would be timed wrongly without a word.
  SessionWatch() : Watch(inotify_init1(IN_CLOEXEC)) {
    if (Watch < 0) throw std::runtime_error("The session folder cannot be watched");
    if (inotify_add_watch(Watch, platform::SessionFolder().c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
      close(Watch);
      throw std::runtime_error("The session folder " + platform::SessionFolder() + " cannot be watched");
    }
  }
  ~SessionWatch() { close(Watch); }
  SessionWatch(const SessionWatch&) = delete;
  SessionWatch& operator=(const SessionWatch&) = delete;

  // Waits for new names, at most the given time.
  void Wait(std::chrono::milliseconds most) const {
    pollfd ready{Watch, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(most.count())) <= 0) return;
    char events[4096];
    [[maybe_unused]] const ssize_t read = ::read(Watch, events, sizeof events);
  }

 private:
  int Watch;
};

// Waits until the program's window is registered; false when the program
// ended or took longer than a minute. An ended program is looked for at
// least every 20 ms.
bool WaitForWindow(const Program& program, pid_t pid, const SessionWatch& watch) {
  const auto deadline = Clock::now() + std::chrono::minutes(1);
  while (FindWindowA(program.ClassName, nullptr) == nullptr) {
    if (waitpid(pid, nullptr, WNOHANG) == pid || Clock::now() > deadline) return false;
    watch.Wait(std::chrono::milliseconds(20));
  }
  return true;
}

// Ends the program; its registration goes with it.
void Stop(const Program& program, pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  while (FindWindowA(program.ClassName, nullptr) != nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

double ResidentKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6));
  return 0;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Seconds from the fork to the program's window; negative when the window did
// not appear.
double TimedStart(const Program& program, const ProgramFolder& folder) {
  const SessionWatch watch;
  const auto start = Clock::now();
  const pid_t pid = Start(folder);
  const bool shown = WaitForWindow(program, pid, watch);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  Stop(program, pid);
  return shown ? seconds : -1;
}

// A program that ends as a user ends it leaves the registry's log copied
// into the database and removed; a killed one leaves the log for the next
// start to read. The last connection to close does that copy, once it has
// read the database.
void EndAsAUserEnds(const ProgramFolder& folder) {
  const fs::path database = folder.Machine.Machine / "registry.db";
  if (!fs::exists(database)) return;
  sqlite3* connection = nullptr;
  sqlite3_open_v2(database.c_str(), &connection, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_exec(connection, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
  sqlite3_close(connection);
}

// A program's first start on a new machine also makes every key the settings
// are read from, each one flushed to disk (BM_FirstStartToWindow): that start
// is made before the timed ones, and ended as a user ends it, so that each is
// a start as a machine sees it after its first.
void BM_StartToWindow(benchmark::State& state, const Program& program) {
  ProgramFolder folder(program);
  if (TimedStart(program, folder) < 0) {
    state.SkipWithError("the window did not appear");
    return;
  }
  EndAsAUserEnds(folder);
  for (auto _ : state) {
    const double seconds = TimedStart(program, folder);
    if (seconds < 0) {
      state.SkipWithError("the window did not appear");
      break;
    }
    state.SetIterationTime(seconds);
  }
}
BENCHMARK_CAPTURE(BM_StartToWindow, Velmora, kVelmora)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartToWindow, FormFloor, kFormFloor)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartToWindow, BareWindow, kBare)->UseManualTime()->Unit(benchmark::kMillisecond);

// Velmora's starts, each followed by one of the form alone, so that the
// machine's drift over a run weighs on both alike. The iteration time is
// Velmora's; FormFloor_ms is the median of the form's starts and
// VelmoraOverFloor the median of each Velmora start over the form's start
// after it: a slow spell of the machine, which slows a few starts in a row,
// then changes the ratio of the pairs it falls on rather than the medians
// of the two programs apart. Enough pairs for a median that a few such
// spells do not move.
void BM_StartBesideFormFloor(benchmark::State& state) {
  ProgramFolder velmora(kVelmora);
  ProgramFolder floor(kFormFloor);
  if (TimedStart(kVelmora, velmora) < 0 || TimedStart(kFormFloor, floor) < 0) {
    state.SkipWithError("the window did not appear");
    return;
  }
  EndAsAUserEnds(velmora);
  std::vector<double> floorSeconds, ratios;
  for (auto _ : state) {
    const double seconds = TimedStart(kVelmora, velmora);
    const double floorStart = TimedStart(kFormFloor, floor);
    if (seconds < 0 || floorStart < 0) {
      state.SkipWithError("the window did not appear");
      break;
    }
    state.SetIterationTime(seconds);
    floorSeconds.push_back(floorStart);
    ratios.push_back(seconds / floorStart);
  }
  if (ratios.empty()) return;
  state.counters["FormFloor_ms"] = Median(floorSeconds) * 1000;
  state.counters["VelmoraOverFloor"] = Median(ratios);
}
BENCHMARK(BM_StartBesideFormFloor)->UseManualTime()->Iterations(61)->Unit(benchmark::kMillisecond);

// Velmora's first start, each on a new machine and program folder.
void BM_FirstStartToWindow(benchmark::State& state) {
  for (auto _ : state) {
    const ProgramFolder folder(kVelmora);
    const double seconds = TimedStart(kVelmora, folder);
    if (seconds < 0) {
      state.SkipWithError("the window did not appear");
      break;
    }
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_FirstStartToWindow)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Read once the window is shown and has had a second to paint and settle.
void BM_ResidentMemory(benchmark::State& state, const Program& program) {
  ProgramFolder folder(program);
  double kilobytes = 0;
  for (auto _ : state) {
    const SessionWatch watch;
    const auto start = Clock::now();
    const pid_t pid = Start(folder);
    const bool shown = WaitForWindow(program, pid, watch);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    std::this_thread::sleep_for(std::chrono::seconds(1));
    kilobytes = ResidentKilobytes(pid);
    Stop(program, pid);
    if (!shown) {
      state.SkipWithError("the window did not appear");
      break;
    }
  }
  state.counters["VmRSS_kB"] = kilobytes;
}
BENCHMARK_CAPTURE(BM_ResidentMemory, Velmora, kVelmora)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ResidentMemory, FormFloor, kFormFloor)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ResidentMemory, BareWindow, kBare)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The real window of this process, shown, for as long as the object lives.
struct ShownWindow {
  ShownWindow() {
    InstallProgramFiles(Machine);
    framework::SetMessageBoxHook([](const framework::MessageBoxCall&) { return IDOK; });
    Application->MainForm = nullptr;
    Application->CreateForm(MainWindowForm);
    Window = MainWindowForm;
    Window->show();
    Shown = QTest::qWaitForWindowExposed(Window);
  }
  ~ShownWindow() {
    delete Window;
    MainWindowForm = nullptr;
    Application->MainForm = nullptr;
    framework::SetMessageBoxHook({});
    DropOptimizations();
  }

  TestMachine Machine;
  TMainWindowForm* Window = nullptr;
  bool Shown = false;
};

void BM_ShowCurrentSettings(benchmark::State& state) {
  ShownWindow shown;
  if (!shown.Shown) state.SkipWithError("the window was not shown");
  for (auto _ : state) shown.Window->ShowCurrentSettings();
}
BENCHMARK(BM_ShowCurrentSettings)->Unit(benchmark::kMillisecond);

QAction* LanguageItem(const std::string& name) {
  for (size_t i = 0; i < LanguageNames.size(); ++i)
    if (LanguageNames[i] == name) return LanguageMenuItems[i];
  return nullptr;
}

// English to Russian and back through the language menu's items.
void BM_LanguageRoundTrip(benchmark::State& state) {
  ShownWindow shown;
  QAction* russian = LanguageItem("Russian");
  QAction* english = LanguageItem("English");
  if (!shown.Shown || russian == nullptr || english == nullptr) state.SkipWithError("no language menu");
  for (auto _ : state) {
    russian->trigger();
    english->trigger();
  }
  if (CurrentLanguage != "English") state.SkipWithError("the language did not come back");
}
BENCHMARK(BM_LanguageRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  TApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
