// The record of all settings, one field per setting.
#pragma once

#include "Strings/StringXP.h"

#include <windows.h>

// In a number field: the value is absent or unreadable, or not to be set.
constexpr DWORD VALUE_NOT_SET = 0xFFFFFFFF;

// Flags hold 0 or 1. A new record reads as a registry that holds none of the
// settings: every flag off, every number VALUE_NOT_SET, the four texts empty.
struct OPTIMIZATION_DATA {
  DWORD ContigFileAllocSize = VALUE_NOT_SET;
  BYTE ClassicShell = 0;
  BYTE SeparateProcess = 0;
  BYTE NtfsDisable8dot3NameCreation = 0;
  BYTE NetworkPrinters = 0;
  BYTE NetworkScheduledTasks = 0;
  BYTE MinAnimate = 0;
  DWORD MenuShowDelay = VALUE_NOT_SET;
  BYTE DisablePagingExecutive = 0;
  BYTE NtfsDisableLastAccessUpdate = 0;
  BYTE CdfsCache = 0;
  StringXP<char> RegisteredOwner;
  StringXP<char> RegisteredOrganization;
  BYTE AlwaysUnloadDLL = 0;
  BYTE AutoEndTasks = 0;
  DWORD WaitToKillServiceTimeout = VALUE_NOT_SET;
  DWORD WaitToKillAppTimeout = VALUE_NOT_SET;
  DWORD HungAppTimeout = VALUE_NOT_SET;
  BYTE AutoRestartShell = 0;
  BYTE KernelResident = 0;  // the same registry value as DisablePagingExecutive
  BYTE IOPageLockLimit = 0;
  BYTE LargeSystemCache = 0;
  BYTE CdromAutoRun = 0;
  BYTE ClearPageFileAtShutdown = 0;
  BYTE NoInstrumentation = 0;
  BYTE DefaultSeparateVDM = 0;
  DWORD MTU = VALUE_NOT_SET;
  DWORD TCPWindowSize = VALUE_NOT_SET;
  BYTE EnablePMTUDiscovery = 0;
  DWORD DefaultTTL = VALUE_NOT_SET;
  BYTE SackOpts = 0;
  BYTE Tcp1323Opts = 0;
  BYTE EnableDVDUI = 0;
  DWORD SpecialPollInterval = VALUE_NOT_SET;
  BYTE LegalNotice = 0;  // on when both notice texts are present
  StringXP<char> LegalNoticeCaption;
  StringXP<char> LegalNoticeText;
};
