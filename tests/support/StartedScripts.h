// The fake programs of a test, shell scripts that the code under test starts
// without waiting for them. A script runs as its interpreter with the
// script's path as the first argument, so one that still runs is known by
// that argument, and once none runs every one that was started has done
// what it does.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>

namespace velmora::test {

// Whether a script that lies under folder still runs.
inline bool ScriptRunsFrom(const std::filesystem::path& folder) {
  const std::string prefix = folder.string() + "/";
  std::error_code ec;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "cmdline");
    const std::string command((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t first = command.find('\0');
    if (first != std::string::npos && command.compare(first + 1, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

// Waits until no script from under folder runs; false when one still runs
// after the limit.
inline bool ScriptsDone(const std::filesystem::path& folder,
                        std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (ScriptRunsFrom(folder)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace velmora::test
