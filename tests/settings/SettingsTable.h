// Where each of the 34 settings lives, spelled out independently of the code
// under test, with its reader and writer.
#pragma once

#include "GOptimizations.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace settings_test {

struct FlagRow {
  const char* Name;
  HKEY Root;
  const char* Key;
  const char* Value;  // the subkey, for the settings stored as subkeys
  bool (GOptimizations::*Read)();
  void (*Write)(GOptimizations&, bool on);
};

struct NumberRow {
  const char* Name;
  HKEY Root;
  const char* Key;
  const char* Value;
  void (GOptimizations::*Read)(DWORD*);
  void (GOptimizations::*Write)(DWORD);
};

extern const std::vector<FlagRow> kRemovedWhenOffRows;  // Tcp1323Opts last
extern const std::vector<FlagRow> kOneOrZeroRows;
extern const std::vector<FlagRow> kTextFlagRows;  // MinAnimate, AutoEndTasks, DefaultSeparateVDM, EnableDVDUI, AlwaysUnloadDLL
extern const std::vector<FlagRow> kSubkeyRows;
extern const FlagRow kIOPageLockLimitRow;
extern const std::vector<NumberRow> kDwordNumberRows;
extern const std::vector<NumberRow> kTextNumberRows;  // MenuShowDelay first

extern const char* const kUserInfoKey;  // below HKEY_LOCAL_MACHINE
extern const char* const kWinlogonKey;  // below HKEY_LOCAL_MACHINE
extern const char* const kMemoryManagementKey;

enum class Kind { RemovedWhenOff, OneOrZero, TextFlag, Subkey, ValuePresence, DwordNumber, TextNumber, UserInfo, LegalNotice };

// Any setting, its outcome as a text: a flag "0" or "1", a number in decimal,
// the user information "owner|organisation", the notice "flag|caption|text".
struct AnySetting {
  std::string Name;
  Kind SettingKind;
  HKEY Root;
  std::string Key;
  std::vector<std::string> Values;  // the values its reader reads
  std::function<std::string(GOptimizations&)> Read;
  std::string FailureOutcome;  // what a reader gives on a fresh record when it cannot read
  std::function<void(GOptimizations&)> WriteOn;  // on, a number, or texts
};

const std::vector<AnySetting>& AllSettings();

}  // namespace settings_test
