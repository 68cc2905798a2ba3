// The registry's log beside a process that has read the registry and then
// makes no call, as an open window does, while another program writes the
// registry for 20 s: the log's largest size and its size at the end.
// Without a checkpoint that can start it over, it grows by every commit.
#include "RegProcessor/RegProcessor.h"
#include "support/TestMachine.h"

#include <windows.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using velmora::test::TestMachine;

const auto kWriting = std::chrono::seconds(20);
const auto kSampling = std::chrono::milliseconds(50);
const double kMegabyte = 1024.0 * 1024.0;

// Writes values of a few KB below HKEY_CURRENT_USER\Writer until the time is
// up; the number of writes, or -1 when one fails.
long WriteFor(std::chrono::steady_clock::duration span) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, "Writer", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return -1;
  const std::string blob(3000, 'x');
  const auto end = std::chrono::steady_clock::now() + span;
  long writes = 0;
  for (; std::chrono::steady_clock::now() < end; ++writes) {
    const std::string name = "v" + std::to_string(writes % 50);
    if (RegSetValueExA(key, name.c_str(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(blob.data()),
                       static_cast<DWORD>(blob.size() - writes % 100)) != ERROR_SUCCESS)
      return -1;
  }
  RegCloseKey(key);
  return writes;
}

uintmax_t SizeOf(const std::filesystem::path& file) {
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(file, ec);
  return ec ? 0 : size;
}

void LogBesideAnIdleReader(benchmark::State& state) {
  for (auto _ : state) {
    TestMachine machine;
    const std::filesystem::path log = machine.Machine / "registry.db-wal";
    {
      RegistryKey key;
      key.RetriveKey({"HKEY_CURRENT_USER", "Software", "Velmora"});
    }
    int ends[2];
    if (pipe(ends) != 0) {
      state.SkipWithError("pipe failed");
      return;
    }
    // The other program: a child with a connection of its own.
    const pid_t writer = fork();
    if (writer == 0) {
      close(ends[0]);
      const long writes = WriteFor(kWriting);
      const ssize_t written = write(ends[1], &writes, sizeof writes);
      _exit(written == sizeof writes ? 0 : 1);
    }
    close(ends[1]);
    // This process stays idle in the registry and only looks at the log.
    uintmax_t largest = 0;
    int status = 0;
    while (waitpid(writer, &status, WNOHANG) == 0) {
      largest = std::max(largest, SizeOf(log));
      std::this_thread::sleep_for(kSampling);
    }
    long writes = -1;
    if (read(ends[0], &writes, sizeof writes) != sizeof writes) writes = -1;
    close(ends[0]);
    if (writes < 0) {
      state.SkipWithError("the writer failed");
      return;
    }
    const uintmax_t end = SizeOf(log);
    state.counters["log_largest_MB"] = static_cast<double>(std::max(largest, end)) / kMegabyte;
    state.counters["log_end_MB"] = static_cast<double>(end) / kMegabyte;
    state.counters["writes"] = static_cast<double>(writes);
  }
}
BENCHMARK(LogBesideAnIdleReader)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
