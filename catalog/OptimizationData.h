// The record of all settings, one field per setting.
#pragma once

#include "Strings/StringXP.h"

#include <windows.h>

// In a number field: the value is absent or unreadable, or not to be set.
constexpr DWORD VALUE_NOT_SET = 0xFFFFFFFF;

// Flags hold 0 or 1. The flags and numbers start without a value: every user
// fills them before reading them; the four texts start empty.
struct OPTIMIZATION_DATA {
  DWORD ContigFileAllocSize;
  BYTE ClassicShell;
  BYTE SeparateProcess;
  BYTE NtfsDisable8dot3NameCreation;
  BYTE NetworkPrinters;
  BYTE NetworkScheduledTasks;
  BYTE MinAnimate;
  DWORD MenuShowDelay;
  BYTE DisablePagingExecutive;
  BYTE NtfsDisableLastAccessUpdate;
  BYTE CdfsCache;
  StringXP<char> RegisteredOwner;
  StringXP<char> RegisteredOrganization;
  BYTE AlwaysUnloadDLL;
  BYTE AutoEndTasks;
  DWORD WaitToKillServiceTimeout;
  DWORD WaitToKillAppTimeout;
  DWORD HungAppTimeout;
  BYTE AutoRestartShell;
  BYTE KernelResident;  // the same registry value as DisablePagingExecutive
  BYTE IOPageLockLimit;
  BYTE LargeSystemCache;
  BYTE CdromAutoRun;
  BYTE ClearPageFileAtShutdown;
  BYTE NoInstrumentation;
  BYTE DefaultSeparateVDM;
  DWORD MTU;
  DWORD TCPWindowSize;
  BYTE EnablePMTUDiscovery;
  DWORD DefaultTTL;
  BYTE SackOpts;
  BYTE Tcp1323Opts;
  BYTE EnableDVDUI;
  DWORD SpecialPollInterval;
  BYTE LegalNotice;  // on when both notice texts are present
  StringXP<char> LegalNoticeCaption;
  StringXP<char> LegalNoticeText;
};
