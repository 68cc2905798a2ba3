/*
 * Lists every setting the tests cover as a row: its name, registry root, key and value name, plus
 * the GOptimizations reader and writer that the FLAG and NUMBER macros build from that name. Rows
 * are grouped into tables, and BuildAll gives each table its own Kind. AllSettings joins them,
 * with two hand-written entries for user info and legal notice, into one list of AnySetting. Each
 * entry carries a reader that renders the setting as text, the text expected when nothing is set,
 * and a writer that sets it. The list is built on the first call and shared afterwards.
 */
#include "SettingsTable.h"

#include <string>

namespace settings_test {

// Pastes the setting name into Read and Write member names; the writer is kept as a lambda that
// passes the bool on to Write.
#define FLAG(setting, root, key, value) \
  FlagRow { #setting, root, key, value, &GOptimizations::Read##setting, [](GOptimizations& g, bool on) { g.Write##setting(on); } }
// For number rows the registry value name is always the setting name itself.
#define NUMBER(setting, root, key) \
  NumberRow { #setting, root, key, #setting, &GOptimizations::Read##setting, &GOptimizations::Write##setting }

const char* const kMemoryManagementKey = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management";
const char* const kUserInfoKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
const char* const kWinlogonKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";

const std::vector<FlagRow> kRemovedWhenOffRows = {
    FLAG(ClassicShell, HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer", "ClassicShell"),
    FLAG(NtfsDisableLastAccessUpdate, HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\FileSystem", "NtfsDisableLastAccessUpdate"),
    FLAG(AutoRestartShell, HKEY_CURRENT_USER, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", "AutoRestartShell"),
    FLAG(NoInstrumentation, HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer", "NoInstrumentation"),
    FLAG(EnablePMTUDiscovery, HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters", "EnablePMTUDiscovery"),
    FLAG(SackOpts, HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters", "SackOpts"),
    FLAG(Tcp1323Opts, HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters", "Tcp1323Opts"),
};

const std::vector<FlagRow> kOneOrZeroRows = {
    FLAG(SeparateProcess, HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced", "SeparateProcess"),
    FLAG(NtfsDisable8dot3NameCreation, HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\FileSystem", "NtfsDisable8dot3NameCreation"),
    FLAG(DisablePagingExecutive, HKEY_LOCAL_MACHINE, kMemoryManagementKey, "DisablePagingExecutive"),
    FLAG(KernelResident, HKEY_LOCAL_MACHINE, kMemoryManagementKey, "DisablePagingExecutive"),
    FLAG(LargeSystemCache, HKEY_LOCAL_MACHINE, kMemoryManagementKey, "LargeSystemCache"),
    FLAG(CdromAutoRun, HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\Cdrom", "AutoRun"),
    FLAG(ClearPageFileAtShutdown, HKEY_LOCAL_MACHINE, kMemoryManagementKey, "ClearPageFileAtShutdown"),
};

const std::vector<FlagRow> kTextFlagRows = {
    FLAG(MinAnimate, HKEY_CURRENT_USER, "Control Panel\\Desktop\\WindowMetrics", "MinAnimate"),
    FLAG(AutoEndTasks, HKEY_CURRENT_USER, "Control Panel\\Desktop", "AutoEndTasks"),
    FLAG(DefaultSeparateVDM, HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\WOW", "DefaultSeparateVDM"),
    FLAG(EnableDVDUI, HKEY_CURRENT_USER, "Software\\Microsoft\\MediaPlayer\\Player\\Settings", "EnableDVDUI"),
    FLAG(AlwaysUnloadDLL, HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer", "AlwaysUnloadDLL"),
};

// In these rows the last column names a subkey under Key rather than a value; AddFlags gives
// Subkey rows no value names.
const std::vector<FlagRow> kSubkeyRows = {
    FLAG(NetworkPrinters, HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\RemoteComputer\\NameSpace", "{2227A280-3AEA-1069-A2DE-08002B30309D}"),
    FLAG(NetworkScheduledTasks, HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\RemoteComputer\\NameSpace", "{D6277990-4C6A-11CF-8D87-00AA0060F5BF}"),
    FLAG(CdfsCache, HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\FileSystem", "CDFS"),
};

// Kept out of the vectors so that BuildAll can give it its own kind, ValuePresence.
const FlagRow kIOPageLockLimitRow = FLAG(IOPageLockLimit, HKEY_LOCAL_MACHINE, kMemoryManagementKey, "IOPageLockLimit");

const std::vector<NumberRow> kDwordNumberRows = {
    NUMBER(ContigFileAllocSize, HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\FileSystem"),
    NUMBER(MTU, HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters"),
    NUMBER(TCPWindowSize, HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters"),
    NUMBER(DefaultTTL, HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters"),
    NUMBER(SpecialPollInterval, HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\W32Time\\TimeProviders\\NtpClient"),
};

const std::vector<NumberRow> kTextNumberRows = {
    NUMBER(MenuShowDelay, HKEY_CURRENT_USER, "Control Panel\\Desktop"),
    NUMBER(WaitToKillServiceTimeout, HKEY_CURRENT_USER, "Control Panel\\Desktop"),
    NUMBER(WaitToKillAppTimeout, HKEY_CURRENT_USER, "Control Panel\\Desktop"),
    NUMBER(HungAppTimeout, HKEY_CURRENT_USER, "Control Panel\\Desktop"),
};

namespace {

std::string Text(const StringXP<char>& s) { return std::string(s.Buffer, s.Length); }

void AddFlags(std::vector<AnySetting>& all, const std::vector<FlagRow>& rows, Kind kind) {
  for (const FlagRow& row : rows) {
    std::vector<std::string> values;
    if (kind != Kind::Subkey) values.push_back(row.Value);
    // Flag readers render "1" or "0", the unset text is "0", and the writer always switches the
    // flag on.
    all.push_back({row.Name, kind, row.Root, row.Key, values,
                   [read = row.Read](GOptimizations& g) { return std::string((g.*read)() ? "1" : "0"); }, "0",
                   [write = row.Write](GOptimizations& g) { write(g, true); }});
  }
}

void AddNumbers(std::vector<AnySetting>& all, const std::vector<NumberRow>& rows, Kind kind) {
  for (const NumberRow& row : rows) {
    all.push_back({row.Name, kind, row.Root, row.Key, {row.Value},
                   [read = row.Read](GOptimizations& g) {
                     // With 12345 preset, a Read that stores nothing yields "12345", which no zero
                     // or unset value produces.
                     DWORD value = 12345;
                     (g.*read)(&value);
                     return std::to_string(value);
                   },
                   std::to_string(VALUE_NOT_SET), [write = row.Write](GOptimizations& g) { (g.*write)(777); }});
  }
}

// Order: 23 flag entries, then 9 number entries, then user info and legal notice, 34 in all.
std::vector<AnySetting> BuildAll() {
  std::vector<AnySetting> all;
  AddFlags(all, kRemovedWhenOffRows, Kind::RemovedWhenOff);
  AddFlags(all, kOneOrZeroRows, Kind::OneOrZero);
  AddFlags(all, kTextFlagRows, Kind::TextFlag);
  AddFlags(all, kSubkeyRows, Kind::Subkey);
  AddFlags(all, {kIOPageLockLimitRow}, Kind::ValuePresence);
  AddNumbers(all, kDwordNumberRows, Kind::DwordNumber);
  AddNumbers(all, kTextNumberRows, Kind::TextNumber);
  // One entry covers both values, joined by "|"; the unset text "|" means both strings read empty.
  all.push_back({"UserInfo", Kind::UserInfo, HKEY_LOCAL_MACHINE, kUserInfoKey,
                 {"RegisteredOwner", "RegisteredOrganization"},
                 [](GOptimizations& g) {
                   OPTIMIZATION_DATA data;
                   g.ReadUserInfo(&data.RegisteredOwner, &data.RegisteredOrganization);
                   return Text(data.RegisteredOwner) + "|" + Text(data.RegisteredOrganization);
                 },
                 "|", [](GOptimizations& g) { g.WriteUserInfo(StringXP<char>("owner"), StringXP<char>("firm")); }});
  // Renders on/off, caption and text; "0||" is off with both strings empty.
  all.push_back({"LegalNotice", Kind::LegalNotice, HKEY_LOCAL_MACHINE, kWinlogonKey,
                 {"LegalNoticeCaption", "LegalNoticeText"},
                 [](GOptimizations& g) {
                   OPTIMIZATION_DATA data;
                   const bool on = g.ReadLegalNotice(&data.LegalNoticeCaption, &data.LegalNoticeText);
                   return std::string(on ? "1" : "0") + "|" + Text(data.LegalNoticeCaption) + "|" +
                          Text(data.LegalNoticeText);
                 },
                 "0||",
                 [](GOptimizations& g) { g.WriteLegalNotice(true, StringXP<char>("caption"), StringXP<char>("text")); }});
  return all;
}

}  // namespace

const std::vector<AnySetting>& AllSettings() {
  // A function-local static is initialised once, on the first call, even with several threads;
  // later calls return the same vector.
  static const std::vector<AnySetting> all = BuildAll();
  return all;
}

}  // namespace settings_test
