/*
 * Reads and writes single keys of Velmora.ini in the machine's program folder. Each call opens the
 * file afresh, and SetIni saves after every value.
 */
#include "SettingsFile.h"

#include "SIniFile/SIniFile.h"

namespace velmora::test {

std::string IniPath(const TestMachine& machine) { return machine.ProgramWinPath() + "Velmora.ini"; }

void SetIni(const TestMachine& machine, const std::string& key, const std::string& value) {
  SIniFileClass ini(IniPath(machine));
  ini.SetValue(key, value);
  ini.Save();
}

std::string IniValue(const TestMachine& machine, const std::string& key) {
  SIniFileClass ini(IniPath(machine));
  return ini.GetValue(key);
}

}  // namespace velmora::test
