// A fake program that records the arguments it was started with, for tests
// of what starts programs without waiting for them.
#pragma once

#include "support/TestMachine.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace velmora::test {

// A file every account may run.
inline void WriteExecutable(const std::filesystem::path& file, const std::string& content) {
  namespace fs = std::filesystem;
  WriteHostFile(file, content);
  fs::permissions(file, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
}

// A program that writes its arguments to record, one per line in brackets,
// and "end" last.
inline void WriteRecordingProgram(const std::filesystem::path& file, const std::filesystem::path& record) {
  WriteExecutable(file, "#!/bin/sh\n{ for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; printf 'end\\n'; } > '" +
                            record.string() + "'\n");
}

// The arguments the program recorded, once it has written them whole; it runs
// on its own, so this waits for it, within a bound.
inline std::optional<std::vector<std::string>> WaitForArguments(const std::filesystem::path& record) {
  for (int i = 0; i < 1000; ++i) {
    const std::string text = ReadHostFile(record);
    if (text.size() >= 4 && text.compare(text.size() - 4, 4, "end\n") == 0) {
      std::vector<std::string> arguments;
      size_t start = 0;
      for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        if (text[start] == '[') arguments.push_back(text.substr(start + 1, end - start - 2));
      return arguments;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

}  // namespace velmora::test
