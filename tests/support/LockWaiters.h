// Whether anyone waits for a lock on a file, as the kernel's table of locks
// shows it: a request blocked behind a held lock is listed under that lock,
// marked "->", with the file's inode. So a test sees that a thread or
// another process has reached its wait for a lock instead of guessing how
// long that takes.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace velmora::test {

// Whether a request for a lock on the file is blocked now. Only the inode is
// compared: the device that the table names is the file system's own, which
// for some file systems is not the one that stat gives.
inline bool LockAwaited(const std::filesystem::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return false;
  const std::string inode = ":" + std::to_string(info.st_ino) + " ";
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);)
    if (line.find(" -> ") != std::string::npos && line.find(inode) != std::string::npos) return true;
  return false;
}

// Waits until a request for a lock on the file is blocked, or until gaveUp,
// when given, holds or the time is up; whether the request was seen blocked.
inline bool WaitForLockWaiter(const std::filesystem::path& file, const std::function<bool()>& gaveUp = {},
                              std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (LockAwaited(file)) return true;
    if ((gaveUp && gaveUp()) || std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace velmora::test
