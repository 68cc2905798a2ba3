// The fake programs of a test, shell scripts that the code under test starts
// without waiting for them. A script runs as its interpreter with the
// script's path as the first argument, so one that still runs is known by
// that argument, and once none runs every one that was started has done
// what it does.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace velmora::test {

// The command line of the process with this folder under /proc, its
// arguments each ended by a zero. A process that ends meanwhile leaves its
// file unreadable, and then what was read, or nothing.
inline std::string CommandLine(const std::filesystem::path& process) {
  std::string command;
  const int file = ::open((process / "cmdline").c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return command;
  char buffer[4096];
  for (ssize_t got; (got = ::read(file, buffer, sizeof buffer)) > 0;) command.append(buffer, static_cast<size_t>(got));
  ::close(file);
  return command;
}

// Whether a script that lies under folder still runs.
inline bool ScriptRunsFrom(const std::filesystem::path& folder) {
  const std::string prefix = folder.string() + "/";
  std::error_code ec;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string command = CommandLine(entry.path());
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
