/*
 * Fills a test's program folder from the data folder built in as VELMORA_DATA_DIR, overwriting
 * existing files so a second install works.
 */
#include "support/qt/ProgramFiles.h"

#include <fstream>

namespace fs = std::filesystem;

namespace velmora::test {

fs::path DataFolder() { return VELMORA_DATA_DIR; }

void InstallProgramFiles(const TestMachine& machine) {
  const fs::path data = DataFolder();
  fs::copy_file(data / "Velmora.ini", machine.Program / "Velmora.ini", fs::copy_options::overwrite_existing);
  for (const char* folder : {"localization", "help"})
    fs::copy(data / folder, machine.Program / folder,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::create_directories(machine.Program / "history");
  // Append mode creates the lock file empty when it is absent and leaves its content when it
  // exists.
  std::ofstream(machine.Program / "historylock", std::ios::app);
}

}  // namespace velmora::test
