// The readers and writers of the 34 registry settings. Each kind of setting
// has a table of rows (key path, value and what is stored) and one reader and
// one writer body; the named operations pass their row to those bodies.
// Every body runs inside one handler that catches whatever is thrown: a reader
// then gives its failure value, a writer skips the rest of its setting (but
// lets a failure of the registry's database out, see SkipSetting).
// Keys are closed explicitly inside that handler, so that a failing close is
// caught like any other failure.
#include "GOptimizations.h"

#include "Catalog.h"

#include "RegProcessor/BYTEWrapper.h"
#include "RegProcessor/RegProcessor.h"
#include "XFunc/XFunc.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using KeyPath = std::vector<std::string>;

// A value of one type: its flag set among cleared type flags.
RegistryKeyValue TypedValue(const std::string& name, BYTE RegistryValueType::*type, std::vector<BYTE> data) {
  RegistryKeyValue value;
  value.Name = name;
  value.Type = RegistryValueType();
  value.Type.*type = 1;
  value.Data = std::move(data);
  return value;
}

RegistryKeyValue DwordValue(const std::string& name, DWORD number) {
  return TypedValue(name, &RegistryValueType::RegDword, BYTEWrapper(number).Bytes());
}

RegistryKeyValue TextValue(const std::string& name, const BYTEWrapper& text) {
  return TypedValue(name, &RegistryValueType::RegSz, text.Bytes());
}

RegistryKeyValue BinaryValue(const std::string& name, const std::vector<BYTE>& bytes) {
  return TypedValue(name, &RegistryValueType::RegBinary, bytes);
}

// A writer's handler: the failure ends the writer and its setting is
// skipped, as for a key this account may not write or a value that is not
// there. A failure of the registry's database itself (full, failing or
// damaged), told by the code that the caught failure carries, would meet
// every later writer too: it leaves the writer instead, so that Apply stops
// and says so. A failure from outside the registry layer carries no code.
void SkipSetting() {
  const LONG code = LastRegistryError();
  switch (code) {
    case ERROR_DISK_FULL:
    case ERROR_REGISTRY_IO_FAILED:
    case ERROR_REGISTRY_CORRUPT:
    case ERROR_NOT_ENOUGH_MEMORY:
      throw RegistryUnusable{code};
    default:
      break;
  }
}

// The data of a value of the key at path; nothing when it is not there, a
// reader's most common case, which so costs no thrown failure.
std::optional<std::vector<BYTE>> FetchValue(const KeyPath& path, const std::string& name) {
  RegistryKey key;
  key.RetriveKey(path);
  const RegistryKeyValue* value = key.FindValue(name);
  std::optional<std::vector<BYTE>> data;
  if (value != nullptr) data = value->Data;
  key.Reset();
  return data;
}

// The standard decimal conversion of a text, in 32 bits: white space, an
// optional sign, then digits up to the first other character; wraps modulo
// 2^32; 0 without digits.
DWORD DecimalNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  DWORD number = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) number = number * 10 + (text[i] - '0');
  return negative ? 0u - number : number;
}

// ---- Flags kept as a DWORD that is removed when off ----------------------

struct RemovedWhenOffFlag {
  KeyPath Path;
  const char* Value;
  DWORD OnNumber;
  bool OnOnlyForOnNumber;  // else on for any number other than 0
};

const RemovedWhenOffFlag kClassicShell{
    {"HKEY_CURRENT_USER", "Software", "Microsoft", "Windows", "CurrentVersion", "Policies", "Explorer"},
    "ClassicShell", 1, false};
const RemovedWhenOffFlag kNtfsDisableLastAccessUpdate{
    {"HKEY_LOCAL_MACHINE", "SYSTEM", "CurrentControlSet", "Control", "FileSystem"},
    "NtfsDisableLastAccessUpdate", 1, false};
const RemovedWhenOffFlag kAutoRestartShell{
    {"HKEY_CURRENT_USER", "Software", "Microsoft", "Windows NT", "CurrentVersion", "Winlogon"},
    "AutoRestartShell", 1, false};
const RemovedWhenOffFlag kNoInstrumentation{
    {"HKEY_CURRENT_USER", "Software", "Microsoft", "Windows", "CurrentVersion", "Policies", "Explorer"},
    "NoInstrumentation", 1, false};
const RemovedWhenOffFlag kEnablePMTUDiscovery{
    {"HKEY_LOCAL_MACHINE", "SYSTEM", "CurrentControlSet", "Services", "Tcpip", "Parameters"},
    "EnablePMTUDiscovery", 1, false};
const RemovedWhenOffFlag kSackOpts{
    {"HKEY_LOCAL_MACHINE", "SYSTEM", "CurrentControlSet", "Services", "Tcpip", "Parameters"},
    "SackOpts", 1, false};
const RemovedWhenOffFlag kTcp1323Opts{
    {"HKEY_LOCAL_MACHINE", "SYSTEM", "CurrentControlSet", "Services", "Tcpip", "Parameters"},
    "Tcp1323Opts", 3, true};

bool ReadFlag(const RemovedWhenOffFlag& row) {
  try {
    const std::optional<std::vector<BYTE>> data = FetchValue(row.Path, row.Value);
    if (!data) return false;
    const DWORD number = BYTEWrapper(*data).ToDWORD();
    return row.OnOnlyForOnNumber ? number == row.OnNumber : number != 0;
  } catch (...) {
    return false;
  }
}

void WriteFlag(const RemovedWhenOffFlag& row, BYTE on) {
  try {
    RegistryKey key;
    key.RetriveKey(row.Path);
    if (on != 0)
      SetRegistryKeyValue(key.Info, DwordValue(row.Value, row.OnNumber));
    else
      RemoveRegistryValue(key.Info, row.Value);
    key.Reset();
  } catch (...) {
    SkipSetting();
  }
}

// ---- Flags kept as a DWORD of 1 or 0 --------------------------------------

struct OneOrZeroFlag {
  KeyPath Path;
  const char* Value;
};

const KeyPath kMemoryManagement{"HKEY_LOCAL_MACHINE", "SYSTEM", "CurrentControlSet", "Control",
                                "Session Manager", "Memory Management"};

const OneOrZeroFlag kSeparateProcess{
    {"HKEY_CURRENT_USER", "Software", "Microsoft", "Windows", "CurrentVersion", "Explorer", "Advanced"},
    "SeparateProcess"};
const OneOrZeroFlag kNtfsDisable8dot3NameCreation{
    {"HKEY_LOCAL_MACHINE", "SYSTEM", "CurrentControlSet", "Control", "FileSystem"},
    "NtfsDisable8dot3NameCreation"};
// DisablePagingExecutive and KernelResident are two fields on one value.
const OneOrZeroFlag kDisablePagingExecutive{kMemoryManagement, "DisablePagingExecutive"};
const OneOrZeroFlag kKernelResident{kMemoryManagement, "DisablePagingExecutive"};
const OneOrZeroFlag kLargeSystemCache{kMemoryManagement, "LargeSystemCache"};
const OneOrZeroFlag kCdromAutoRun{{"HKEY_LOCAL_MACHINE", "SYSTEM", "CurrentControlSet", "Services", "Cdrom"},
                                  "AutoRun"};
const OneOrZeroFlag kClearPageFileAtShutdown{kMemoryManagement, "ClearPageFileAtShutdown"};

bool ReadFlag(const OneOrZeroFlag& row) {
  try {
    const std::optional<std::vector<BYTE>> data = FetchValue(row.Path, row.Value);
    return data && BYTEWrapper(*data).ToDWORD() != 0;
  } catch (...) {
    return false;
  }
}

void WriteFlag(const OneOrZeroFlag& row, BYTE on) {
  try {
    RegistryKey key;
    key.RetriveKey(row.Path);
    SetRegistryKeyValue(key.Info, DwordValue(row.Value, on != 0 ? 1 : 0));
    key.Reset();
  } catch (...) {
    SkipSetting();
  }
}

// ---- Flags kept as text ---------------------------------------------------

enum class TextTest {
  ExactlyOnText,       // same length and bytes as the on text
  LowerCasedIsOnText,  // lower-cased first, then exactly the on text
  LeadingNumberNotZero,
};

struct TextFlag {
  KeyPath Path;
  const char* Value;
  const char* OnText;
  const char* OffText;  // null: the value is removed when off
  TextTest Test;
};

const TextFlag kMinAnimate{{"HKEY_CURRENT_USER", "Control Panel", "Desktop", "WindowMetrics"},
                           "MinAnimate", "1", "0", TextTest::ExactlyOnText};
const TextFlag kAutoEndTasks{{"HKEY_CURRENT_USER", "Control Panel", "Desktop"},
                             "AutoEndTasks", "1", "0", TextTest::ExactlyOnText};
const TextFlag kDefaultSeparateVDM{{"HKEY_LOCAL_MACHINE", "SYSTEM", "CurrentControlSet", "Control", "WOW"},
                                   "DefaultSeparateVDM", "yes", "no", TextTest::LowerCasedIsOnText};
const TextFlag kEnableDVDUI{{"HKEY_CURRENT_USER", "Software", "Microsoft", "MediaPlayer", "Player", "Settings"},
                            "EnableDVDUI", "Yes", "No", TextTest::ExactlyOnText};
const TextFlag kAlwaysUnloadDLL{
    {"HKEY_LOCAL_MACHINE", "SOFTWARE", "Microsoft", "Windows", "CurrentVersion", "Explorer"},
    "AlwaysUnloadDLL", "1", nullptr, TextTest::LeadingNumberNotZero};

bool ReadFlag(const TextFlag& row) {
  try {
    const std::optional<std::vector<BYTE>> data = FetchValue(row.Path, row.Value);
    if (!data) return false;
    const std::string text = BYTEWrapper(*data).ToString();
    switch (row.Test) {
      case TextTest::ExactlyOnText:
        return text == row.OnText;
      case TextTest::LowerCasedIsOnText:
        return ToLowerCase(eru_string(text)) == row.OnText;
      case TextTest::LeadingNumberNotZero:
        return DecimalNumber(text) != 0;
    }
    return false;
  } catch (...) {
    return false;
  }
}

void WriteFlag(const TextFlag& row, bool on) {
  try {
    RegistryKey key;
    key.RetriveKey(row.Path);
    if (on)
      SetRegistryKeyValue(key.Info, TextValue(row.Value, BYTEWrapper(row.OnText)));
    else if (row.OffText != nullptr)
      SetRegistryKeyValue(key.Info, TextValue(row.Value, BYTEWrapper(row.OffText)));
    else
      RemoveRegistryValue(key.Info, row.Value);
    key.Reset();
  } catch (...) {
    SkipSetting();
  }
}

// ---- Flags kept as the presence of a subkey -------------------------------

struct SubkeyFlag {
  KeyPath Path;  // the parent of the subkey
  const char* Subkey;
  std::vector<RegistryKeyValue> Values;  // set in this order when on
};

const KeyPath kRemoteNameSpace{"HKEY_LOCAL_MACHINE", "SOFTWARE", "Microsoft", "Windows", "CurrentVersion",
                               "Explorer", "RemoteComputer", "NameSpace"};

const SubkeyFlag kNetworkPrinters{
    kRemoteNameSpace, "{2227A280-3AEA-1069-A2DE-08002B30309D}", {TextValue("", BYTEWrapper("Printers"))}};
const SubkeyFlag kNetworkScheduledTasks{
    kRemoteNameSpace, "{D6277990-4C6A-11CF-8D87-00AA0060F5BF}", {TextValue("", BYTEWrapper("Scheduled Tasks"))}};
const SubkeyFlag kCdfsCache{{"HKEY_LOCAL_MACHINE", "SYSTEM", "CurrentControlSet", "Control", "FileSystem"},
                            "CDFS",
                            {BinaryValue("CacheSize", {0xFF, 0xFF, 0x00, 0x00}), DwordValue("Prefetch", 0x4000),
                             DwordValue("PrefetchTail", 0x4000)}};

// On only for a subkey of exactly this name, letter case included.
bool ReadFlag(const SubkeyFlag& row) {
  try {
    RegistryKey key;
    key.RetriveKey(row.Path);
    const std::vector<std::string> subkeys = GetRegistrySubkeys(key.Info);
    key.Reset();
    for (const std::string& name : subkeys)
      if (name == row.Subkey) return true;
    return false;
  } catch (...) {
    return false;
  }
}

void WriteFlag(const SubkeyFlag& row, BYTE on) {
  try {
    RegistryKey key;
    if (on != 0) {
      KeyPath path = row.Path;
      path.push_back(row.Subkey);
      key.RetriveKey(path);
      for (const RegistryKeyValue& value : row.Values) SetRegistryKeyValue(key.Info, value);
    } else {
      key.RetriveKey(row.Path);
      RemoveRegistrySubkey(key.Info, row.Subkey);
    }
    key.Reset();
  } catch (...) {
    SkipSetting();
  }
}

// The I/O page lock limit grows with the physical memory, in MB; the bounds
// are 159, 255 and 511 MB.
DWORD LockLimit() {
  MEMORYSTATUS status{};
  status.dwLength = 32;
  GlobalMemoryStatus(&status);
  const DWORD megabytes = status.dwTotalPhys >> 20;
  if (megabytes < 159) return 0x4000;
  if (megabytes < 255) return 0x8000;
  if (megabytes < 511) return 0x10000;
  return 0x20000;
}

// ---- Numbers ----------------------------------------------------------------

enum class NumberKind {
  Dword,        // REG_DWORD, removed when not set
  DecimalText,  // REG_SZ of the decimal digits
};

struct NumberSetting {
  KeyPath Path;
  const char* Value;
  NumberKind Kind;
  const char* NotSetText;  // text written for VALUE_NOT_SET; null: the value is removed
};

const KeyPath kTcpipParameters{"HKEY_LOCAL_MACHINE", "SYSTEM", "CurrentControlSet", "Services", "Tcpip",
                               "Parameters"};
const KeyPath kDesktop{"HKEY_CURRENT_USER", "Control Panel", "Desktop"};

const NumberSetting kContigFileAllocSize{
    {"HKEY_LOCAL_MACHINE", "System", "CurrentControlSet", "Control", "FileSystem"},
    "ContigFileAllocSize", NumberKind::Dword, nullptr};
const NumberSetting kMTU{kTcpipParameters, "MTU", NumberKind::Dword, nullptr};
const NumberSetting kTCPWindowSize{kTcpipParameters, "TCPWindowSize", NumberKind::Dword, nullptr};
const NumberSetting kDefaultTTL{kTcpipParameters, "DefaultTTL", NumberKind::Dword, nullptr};
const NumberSetting kSpecialPollInterval{
    {"HKEY_LOCAL_MACHINE", "SYSTEM", "CurrentControlSet", "Services", "W32Time", "TimeProviders", "NtpClient"},
    "SpecialPollInterval", NumberKind::Dword, nullptr};
const NumberSetting kMenuShowDelay{kDesktop, "MenuShowDelay", NumberKind::DecimalText, "400"};
const NumberSetting kWaitToKillServiceTimeout{kDesktop, "WaitToKillServiceTimeout", NumberKind::DecimalText,
                                              nullptr};
const NumberSetting kWaitToKillAppTimeout{kDesktop, "WaitToKillAppTimeout", NumberKind::DecimalText, nullptr};
const NumberSetting kHungAppTimeout{kDesktop, "HungAppTimeout", NumberKind::DecimalText, nullptr};

void ReadNumber(const NumberSetting& row, DWORD* value) {
  try {
    const std::optional<std::vector<BYTE>> bytes = FetchValue(row.Path, row.Value);
    if (!bytes) {
      *value = VALUE_NOT_SET;
      return;
    }
    const BYTEWrapper data(*bytes);
    *value = row.Kind == NumberKind::Dword ? data.ToDWORD() : DecimalNumber(data.ToString());
  } catch (...) {
    *value = VALUE_NOT_SET;
  }
}

void WriteNumber(const NumberSetting& row, DWORD value) {
  try {
    RegistryKey key;
    key.RetriveKey(row.Path);
    if (value != VALUE_NOT_SET) {
      if (row.Kind == NumberKind::Dword)
        SetRegistryKeyValue(key.Info, DwordValue(row.Value, value));
      else
        SetRegistryKeyValue(key.Info, TextValue(row.Value, BYTEWrapper(ULongToString(value, false))));
    } else if (row.NotSetText != nullptr) {
      SetRegistryKeyValue(key.Info, TextValue(row.Value, BYTEWrapper(row.NotSetText)));
    } else {
      RemoveRegistryValue(key.Info, row.Value);
    }
    key.Reset();
  } catch (...) {
    SkipSetting();
  }
}

// ---- Texts ------------------------------------------------------------------

const KeyPath kWindowsNTCurrentVersion{"HKEY_LOCAL_MACHINE", "SOFTWARE", "Microsoft", "Windows NT",
                                       "CurrentVersion"};
const KeyPath kWinlogon{"HKEY_LOCAL_MACHINE", "SOFTWARE", "Microsoft", "Windows NT", "CurrentVersion", "Winlogon"};

}  // namespace

bool GOptimizations::ReadClassicShell() { return ReadFlag(kClassicShell); }
void GOptimizations::WriteClassicShell(BYTE on) { WriteFlag(kClassicShell, on); }
bool GOptimizations::ReadNtfsDisableLastAccessUpdate() { return ReadFlag(kNtfsDisableLastAccessUpdate); }
void GOptimizations::WriteNtfsDisableLastAccessUpdate(BYTE on) { WriteFlag(kNtfsDisableLastAccessUpdate, on); }
bool GOptimizations::ReadAutoRestartShell() { return ReadFlag(kAutoRestartShell); }
void GOptimizations::WriteAutoRestartShell(BYTE on) { WriteFlag(kAutoRestartShell, on); }
bool GOptimizations::ReadNoInstrumentation() { return ReadFlag(kNoInstrumentation); }
void GOptimizations::WriteNoInstrumentation(BYTE on) { WriteFlag(kNoInstrumentation, on); }
bool GOptimizations::ReadEnablePMTUDiscovery() { return ReadFlag(kEnablePMTUDiscovery); }
void GOptimizations::WriteEnablePMTUDiscovery(BYTE on) { WriteFlag(kEnablePMTUDiscovery, on); }
bool GOptimizations::ReadSackOpts() { return ReadFlag(kSackOpts); }
void GOptimizations::WriteSackOpts(BYTE on) { WriteFlag(kSackOpts, on); }
bool GOptimizations::ReadTcp1323Opts() { return ReadFlag(kTcp1323Opts); }
void GOptimizations::WriteTcp1323Opts(BYTE on) { WriteFlag(kTcp1323Opts, on); }

bool GOptimizations::ReadSeparateProcess() { return ReadFlag(kSeparateProcess); }
void GOptimizations::WriteSeparateProcess(BYTE on) { WriteFlag(kSeparateProcess, on); }
bool GOptimizations::ReadNtfsDisable8dot3NameCreation() { return ReadFlag(kNtfsDisable8dot3NameCreation); }
void GOptimizations::WriteNtfsDisable8dot3NameCreation(BYTE on) { WriteFlag(kNtfsDisable8dot3NameCreation, on); }
bool GOptimizations::ReadDisablePagingExecutive() { return ReadFlag(kDisablePagingExecutive); }
void GOptimizations::WriteDisablePagingExecutive(BYTE on) { WriteFlag(kDisablePagingExecutive, on); }
bool GOptimizations::ReadKernelResident() { return ReadFlag(kKernelResident); }
void GOptimizations::WriteKernelResident(BYTE on) { WriteFlag(kKernelResident, on); }
bool GOptimizations::ReadLargeSystemCache() { return ReadFlag(kLargeSystemCache); }
void GOptimizations::WriteLargeSystemCache(BYTE on) { WriteFlag(kLargeSystemCache, on); }
bool GOptimizations::ReadCdromAutoRun() { return ReadFlag(kCdromAutoRun); }
void GOptimizations::WriteCdromAutoRun(BYTE on) { WriteFlag(kCdromAutoRun, on); }
bool GOptimizations::ReadClearPageFileAtShutdown() { return ReadFlag(kClearPageFileAtShutdown); }
void GOptimizations::WriteClearPageFileAtShutdown(BYTE on) { WriteFlag(kClearPageFileAtShutdown, on); }

bool GOptimizations::ReadMinAnimate() { return ReadFlag(kMinAnimate); }
void GOptimizations::WriteMinAnimate(bool on) { WriteFlag(kMinAnimate, on); }
bool GOptimizations::ReadAutoEndTasks() { return ReadFlag(kAutoEndTasks); }
void GOptimizations::WriteAutoEndTasks(bool on) { WriteFlag(kAutoEndTasks, on); }
bool GOptimizations::ReadDefaultSeparateVDM() { return ReadFlag(kDefaultSeparateVDM); }
void GOptimizations::WriteDefaultSeparateVDM(bool on) { WriteFlag(kDefaultSeparateVDM, on); }
bool GOptimizations::ReadEnableDVDUI() { return ReadFlag(kEnableDVDUI); }
void GOptimizations::WriteEnableDVDUI(bool on) { WriteFlag(kEnableDVDUI, on); }
bool GOptimizations::ReadAlwaysUnloadDLL() { return ReadFlag(kAlwaysUnloadDLL); }
void GOptimizations::WriteAlwaysUnloadDLL(bool on) { WriteFlag(kAlwaysUnloadDLL, on); }

bool GOptimizations::ReadNetworkPrinters() { return ReadFlag(kNetworkPrinters); }
void GOptimizations::WriteNetworkPrinters(BYTE on) { WriteFlag(kNetworkPrinters, on); }
bool GOptimizations::ReadNetworkScheduledTasks() { return ReadFlag(kNetworkScheduledTasks); }
void GOptimizations::WriteNetworkScheduledTasks(BYTE on) { WriteFlag(kNetworkScheduledTasks, on); }
bool GOptimizations::ReadCdfsCache() { return ReadFlag(kCdfsCache); }
void GOptimizations::WriteCdfsCache(BYTE on) { WriteFlag(kCdfsCache, on); }

// On while the value exists, whatever its type, size or content.
bool GOptimizations::ReadIOPageLockLimit() {
  try {
    return FetchValue(kMemoryManagement, "IOPageLockLimit").has_value();
  } catch (...) {
    return false;
  }
}

void GOptimizations::WriteIOPageLockLimit(BYTE on) {
  try {
    RegistryKey key;
    key.RetriveKey(kMemoryManagement);
    if (on != 0)
      SetRegistryKeyValue(key.Info, DwordValue("IOPageLockLimit", LockLimit()));
    else
      RemoveRegistryValue(key.Info, "IOPageLockLimit");
    key.Reset();
  } catch (...) {
    SkipSetting();
  }
}

void GOptimizations::ReadContigFileAllocSize(DWORD* value) { ReadNumber(kContigFileAllocSize, value); }
void GOptimizations::WriteContigFileAllocSize(DWORD value) { WriteNumber(kContigFileAllocSize, value); }
void GOptimizations::ReadMTU(DWORD* value) { ReadNumber(kMTU, value); }
void GOptimizations::WriteMTU(DWORD value) { WriteNumber(kMTU, value); }
void GOptimizations::ReadTCPWindowSize(DWORD* value) { ReadNumber(kTCPWindowSize, value); }
void GOptimizations::WriteTCPWindowSize(DWORD value) { WriteNumber(kTCPWindowSize, value); }
void GOptimizations::ReadDefaultTTL(DWORD* value) { ReadNumber(kDefaultTTL, value); }
void GOptimizations::WriteDefaultTTL(DWORD value) { WriteNumber(kDefaultTTL, value); }
void GOptimizations::ReadSpecialPollInterval(DWORD* value) { ReadNumber(kSpecialPollInterval, value); }
void GOptimizations::WriteSpecialPollInterval(DWORD value) { WriteNumber(kSpecialPollInterval, value); }
void GOptimizations::ReadMenuShowDelay(DWORD* value) { ReadNumber(kMenuShowDelay, value); }
void GOptimizations::WriteMenuShowDelay(DWORD value) { WriteNumber(kMenuShowDelay, value); }
void GOptimizations::ReadWaitToKillServiceTimeout(DWORD* value) { ReadNumber(kWaitToKillServiceTimeout, value); }
void GOptimizations::WriteWaitToKillServiceTimeout(DWORD value) { WriteNumber(kWaitToKillServiceTimeout, value); }
void GOptimizations::ReadWaitToKillAppTimeout(DWORD* value) { ReadNumber(kWaitToKillAppTimeout, value); }
void GOptimizations::WriteWaitToKillAppTimeout(DWORD value) { WriteNumber(kWaitToKillAppTimeout, value); }
void GOptimizations::ReadHungAppTimeout(DWORD* value) { ReadNumber(kHungAppTimeout, value); }
void GOptimizations::WriteHungAppTimeout(DWORD value) { WriteNumber(kHungAppTimeout, value); }

// Each value is read on its own: one that cannot be read gives the empty
// text. When the key cannot be reached, neither text is touched.
void GOptimizations::ReadUserInfo(StringXP<char>* owner, StringXP<char>* organisation) {
  try {
    RegistryKey key;
    key.RetriveKey(kWindowsNTCurrentVersion);
    const std::pair<const char*, StringXP<char>*> fields[] = {{"RegisteredOwner", owner},
                                                              {"RegisteredOrganization", organisation}};
    for (const auto& [name, text] : fields) {
      const RegistryKeyValue* value = key.FindValue(name);
      *text = value != nullptr ? BYTEWrapper(value->Data).ToString() : "";
    }
    key.Reset();
  } catch (...) {
  }
}

// Both values are always written, empty texts included; the first failure
// ends the call.
void GOptimizations::WriteUserInfo(const StringXP<char>& owner, const StringXP<char>& organisation) {
  try {
    RegistryKey key;
    key.RetriveKey(kWindowsNTCurrentVersion);
    SetRegistryKeyValue(key.Info, TextValue("RegisteredOwner", BYTEWrapper(owner)));
    SetRegistryKeyValue(key.Info, TextValue("RegisteredOrganization", BYTEWrapper(organisation)));
    key.Reset();
  } catch (...) {
    SkipSetting();
  }
}

// On only when both values are read; the caption may already have been
// taken when the message text is missing.
bool GOptimizations::ReadLegalNotice(StringXP<char>* caption, StringXP<char>* text) {
  try {
    RegistryKey key;
    key.RetriveKey(kWinlogon);
    const RegistryKeyValue* captionValue = key.FindValue("LegalNoticeCaption");
    if (captionValue == nullptr) return false;
    *caption = BYTEWrapper(captionValue->Data).ToString();
    const RegistryKeyValue* textValue = key.FindValue("LegalNoticeText");
    if (textValue == nullptr) return false;
    *text = BYTEWrapper(textValue->Data).ToString();
    key.Reset();
    return true;
  } catch (...) {
    return false;
  }
}

// The first failure ends the call: a missing caption leaves the message text.
void GOptimizations::WriteLegalNotice(bool on, const StringXP<char>& caption, const StringXP<char>& text) {
  try {
    RegistryKey key;
    key.RetriveKey(kWinlogon);
    if (on) {
      SetRegistryKeyValue(key.Info, TextValue("LegalNoticeCaption", BYTEWrapper(caption)));
      SetRegistryKeyValue(key.Info, TextValue("LegalNoticeText", BYTEWrapper(text)));
    } else {
      RemoveRegistryValue(key.Info, "LegalNoticeCaption");
      RemoveRegistryValue(key.Info, "LegalNoticeText");
    }
    key.Reset();
  } catch (...) {
    SkipSetting();
  }
}
