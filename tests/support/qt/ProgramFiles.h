// The files the main program expects beside it, installed into a test's
// program folder from the repository's data folder.
#pragma once

#include "support/TestMachine.h"

#include <filesystem>

namespace velmora::test {

// The repository's data folder.
std::filesystem::path DataFolder();

// Copies Velmora.ini, localization/ and help/ into the program folder and
// creates the empty history/ folder and the history's lock file.
void InstallProgramFiles(const TestMachine& machine);

}  // namespace velmora::test
