// The settings file of the test's program folder.
#pragma once

#include "support/TestMachine.h"

#include <string>

namespace velmora::test {

std::string IniPath(const TestMachine& machine);
void SetIni(const TestMachine& machine, const std::string& key, const std::string& value);
std::string IniValue(const TestMachine& machine, const std::string& key);

}  // namespace velmora::test
