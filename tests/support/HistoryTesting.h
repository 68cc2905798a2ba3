// The history folder of a test machine's program folder, the ending of the
// program's one catalog object so that the next test starts afresh, and the
// text a failure throws.
#pragma once

#include "History.h"
#include "support/TestMachine.h"

#include <filesystem>
#include <functional>
#include <string>

namespace velmora::test {

// Creates <program>/history when missing and gives its Windows path.
inline std::string HistoryFolder(const TestMachine& machine) {
  std::filesystem::create_directories(machine.Program / "history");
  return machine.ProgramWinPath() + "history";
}

// The program keeps its catalog object to the end; a test that made one
// through InitHistory ends it here, before its machine goes.
inline void DropOptimizations() {
  delete Optimizations;
  Optimizations = nullptr;
  HistoryEventList = nullptr;
}

// The text thrown by body, "" when it throws none.
inline std::string ThrownText(const std::function<void()>& body) {
  try {
    body();
  } catch (const char* text) {
    return text;
  }
  return "";
}

}  // namespace velmora::test
