// Saving the settings file grows with its size alone. Replacing the file
// with the same bytes is the yardstick; the ratio to it stays flat as the
// file grows.
#include "SIniFile/FileReplace.h"
#include "SIniFile/SIniFile.h"
#include "support/TestMachine.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using velmora::test::ReadHostFile;
using velmora::test::TestMachine;
using velmora::test::WriteHostFile;

// A settings file of pairs, each with a comment before its key and one
// before its value.
struct SettingsFile {
  explicit SettingsFile(int pairs) {
    std::string text;
    for (int n = 0; n < pairs; ++n) {
      const std::string number = std::to_string(n);
      text += "; setting " + number + "\r\nKey" + number + "\r\n; its value\r\n" + number + "\r\n";
    }
    WriteHostFile(Machine.Program / "Velmora.ini", text);
    Path = Machine.ProgramWinPath() + "Velmora.ini";
  }
  TestMachine Machine;
  std::string Path;
};

void BM_SaveSettingsFile(benchmark::State& state) {
  SettingsFile file(static_cast<int>(state.range(0)));
  SIniFileClass ini(file.Path);
  for (auto _ : state) ini.Save();
  state.SetComplexityN(state.range(0));
}

void BM_ReplaceSettingsFileBytes(benchmark::State& state) {
  SettingsFile file(static_cast<int>(state.range(0)));
  const std::string bytes = ReadHostFile(file.Machine.Program / "Velmora.ini");
  for (auto _ : state) ReplaceFileContents(file.Path, bytes);
  state.SetComplexityN(state.range(0));
}

// Sizes that double, so that linear growth doubles the time at each step.
void Doubling(benchmark::internal::Benchmark* b) {
  for (int pairs = 1000; pairs <= 16000; pairs *= 2) b->Arg(pairs);
  b->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_SaveSettingsFile)->Apply(Doubling);
BENCHMARK(BM_ReplaceSettingsFileBytes)->Apply(Doubling);

}  // namespace
