// Runs process_child to its end.
#pragma once

#include <string>
#include <vector>

namespace velmora::test {

struct ChildResult {
  int ExitCode = -1;  // -1 when it did not exit normally
  std::string Output;
};

ChildResult RunProcessChild(std::vector<std::string> args);

}  // namespace velmora::test
