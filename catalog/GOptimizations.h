// The tweak catalog: one reader and one writer for each registry setting,
// on the history of snapshots kept in the store folder it is made on.
// The readers and writers keep no state; every failure ends inside the
// operation (a reader then gives false, VALUE_NOT_SET or leaves its text as
// its setting says; a writer skips its setting), except a failure of the
// registry's database, which leaves a writer as RegistryUnusable.
#pragma once

#include "GHistory.h"
#include "OptimizationData.h"

#include <string>

class GOptimizations : public GHistory {
 public:
  // path: the history's store folder, which must exist.
  explicit GOptimizations(const std::string& path) : GHistory(path, 512) {}

  GHistory& GetHistory() { return *this; }

  // A DWORD that exists only while the flag is on.
  bool ReadClassicShell();
  void WriteClassicShell(BYTE on);
  bool ReadNtfsDisableLastAccessUpdate();
  void WriteNtfsDisableLastAccessUpdate(BYTE on);
  bool ReadAutoRestartShell();
  void WriteAutoRestartShell(BYTE on);
  bool ReadNoInstrumentation();
  void WriteNoInstrumentation(BYTE on);
  bool ReadEnablePMTUDiscovery();
  void WriteEnablePMTUDiscovery(BYTE on);
  bool ReadSackOpts();
  void WriteSackOpts(BYTE on);
  bool ReadTcp1323Opts();
  void WriteTcp1323Opts(BYTE on);

  // A DWORD of 1 or 0, always written.
  bool ReadSeparateProcess();
  void WriteSeparateProcess(BYTE on);
  bool ReadNtfsDisable8dot3NameCreation();
  void WriteNtfsDisable8dot3NameCreation(BYTE on);
  bool ReadDisablePagingExecutive();
  void WriteDisablePagingExecutive(BYTE on);
  bool ReadKernelResident();
  void WriteKernelResident(BYTE on);
  bool ReadLargeSystemCache();
  void WriteLargeSystemCache(BYTE on);
  bool ReadCdromAutoRun();
  void WriteCdromAutoRun(BYTE on);
  bool ReadClearPageFileAtShutdown();
  void WriteClearPageFileAtShutdown(BYTE on);

  // Flags kept as text.
  bool ReadMinAnimate();
  void WriteMinAnimate(bool on);
  bool ReadAutoEndTasks();
  void WriteAutoEndTasks(bool on);
  bool ReadDefaultSeparateVDM();
  void WriteDefaultSeparateVDM(bool on);
  bool ReadEnableDVDUI();
  void WriteEnableDVDUI(bool on);
  bool ReadAlwaysUnloadDLL();
  void WriteAlwaysUnloadDLL(bool on);

  // Flags kept as the presence of a subkey or of a value.
  bool ReadNetworkPrinters();
  void WriteNetworkPrinters(BYTE on);
  bool ReadNetworkScheduledTasks();
  void WriteNetworkScheduledTasks(BYTE on);
  bool ReadCdfsCache();
  void WriteCdfsCache(BYTE on);
  bool ReadIOPageLockLimit();
  void WriteIOPageLockLimit(BYTE on);

  // Numbers; VALUE_NOT_SET when absent or unreadable, or not to be set.
  void ReadContigFileAllocSize(DWORD* value);
  void WriteContigFileAllocSize(DWORD value);
  void ReadMTU(DWORD* value);
  void WriteMTU(DWORD value);
  void ReadTCPWindowSize(DWORD* value);
  void WriteTCPWindowSize(DWORD value);
  void ReadDefaultTTL(DWORD* value);
  void WriteDefaultTTL(DWORD value);
  void ReadSpecialPollInterval(DWORD* value);
  void WriteSpecialPollInterval(DWORD value);
  void ReadMenuShowDelay(DWORD* value);
  void WriteMenuShowDelay(DWORD value);
  void ReadWaitToKillServiceTimeout(DWORD* value);
  void WriteWaitToKillServiceTimeout(DWORD value);
  void ReadWaitToKillAppTimeout(DWORD* value);
  void WriteWaitToKillAppTimeout(DWORD value);
  void ReadHungAppTimeout(DWORD* value);
  void WriteHungAppTimeout(DWORD value);

  // The registered owner and organisation, and the logon notice.
  void ReadUserInfo(StringXP<char>* owner, StringXP<char>* organisation);
  void WriteUserInfo(const StringXP<char>& owner, const StringXP<char>& organisation);
  bool ReadLegalNotice(StringXP<char>* caption, StringXP<char>* text);
  void WriteLegalNotice(bool on, const StringXP<char>& caption, const StringXP<char>& text);
};
