// The main window's interface texts: one table of keyed texts that starts
// with the built-in texts and is replaced whole by every language load.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// The active language, a language file's name less ".loc"; "English" until
// the settings file names one.
extern std::string CurrentLanguage;

// The 115 texts in their fixed order. Each is named by its key in the
// language files.
enum class UiKey : uint8_t {
  // Message boxes, in pairs: D the text, N the caption of the same box; and the
  // history list's action texts (TypeAction1Str, TypeAction2Str).
  DClearSysocInfStr, NClearSysocInfStr, DAgreeCancelSpeedButtonStr, NAgreeCancelSpeedButtonStr,
  DDoneCancelSpeedButtonStr, NDoneCancelSpeedButtonStr, DAgreeSpeedButton1Str, NAgreeSpeedButton1Str,
  DDoneSpeedButton1Str, NDoneSpeedButton1Str, DNotFindProgram, NNotFindProgram, TypeAction1Str, TypeAction2Str,
  DAgreeClearHistoryStr, NAgreeClearHistoryStr, DRestoreStr, NRestoreStr, DAgreeRestoreStr, NAgreeRestoreStr,
  // The history list's column heads.
  NumberColumnStr, DateColumnStr, ActionColumnStr,
  // The captions of the controls of the settings and history pages.
  restoreSpeedButtonStr, DelSpeedButtonStr, HistoryStaticTextStr, SFCSpeedButtonStr, MSCONFIGSpeedButtonStr,
  DefragmentSpeedButtonStr, NtBackupSpeedButtonStr, RegeditSpeedButtonStr, DevmenedgerSpeedButtonStr,
  DiskSpeedButtonStr, DRXDSpeedButtonStr, UserMSpeedButtonStr, WindowsUpdateSpeedButtonStr,
  SevicesGrpeditSpeedButtonStr, GpeditSpeedButtonStr, DisableHideSpeedButtonStr, HintDisableHideSpeedButtonStr,
  SystemStaticTextStr, InetStaticTextStr, InetBitStaticTextStr, InetSecStaticTextStr, InetTCPBitStaticTextStr,
  NameSpacPrintCheckBoxStr, NameSpacWorkCheckBoxStr, EnableMTUAutoDiscoveryCheckBoxStr,
  EnableSelectiveAcknowledgementSupportCheckBoxStr, EnableLargeTCPWindowSupportCheckBoxStr, EUnitSizeCheckBoxStr,
  ChangeMaximumTransmissionUnitSizeGroupBoxStr, ChangetheDefaultTimetoLiveSettingGroupBoxStr,
  VDefaultTimetoLiveSettingCheckBoxStr, ChangetheWindowsTCPIPWindowSizeGroupBoxStr, ETCPIPWindowSizeCheckBoxStr,
  SeparateProcessCheckBoxStr, AutomaticallyRestartExplorerwhenCrashesCheckBoxStr,
  EnableClearPageFileatShutdownCheckBoxStr, DefaultSeparateVDMCheckBoxStr, AutoCloseHungApplications_paramCheckBoxStr,
  WindowsXPTracking_paramCheckBoxStr, ServiceTimeOutValue_TIMEOUTGroupBoxStr, ServiceTimeOutValue_TIMEOUTCheckBoxStr,
  ApplicationTimeOutValue_TIMEOUTGroupBoxStr, ApplicationTimeOutValue_TIMEOUTCheckBoxStr,
  HungApplicationTimeOutValue_TIMEOUTGroupBoxStr, HungApplicationTimeOutValue_TIMEOUTCheckBoxStr,
  ServiceTimeOutValue_TIMEOUTStaticTextStr, NonCashCheckBoxStr, NonWriteDriveCheckBoxStr, NonUpdateDataCheckBoxStr,
  AutomaticDellDllCheckBoxStr, KerrnelResidentCheckBoxStr, OptimizeDiskCacheSizeCheckBoxStr,
  EnableLargeSystemCacheCheckBoxStr, SpeedCDRomCheckBoxStr, DisabelPerCheckBoxStr, NonAnimateCheckBoxStr,
  StartMenuDelay_DELAYGroupBoxStr, StartMenuDelay_DELAYStaticTextStr, ContigFileAllocSizeGroupBoxStr,
  ContigFileAllocSizeCheckBoxStr, ByteStaticTextStr, EnableDVDCheckBoxStr, CDAutoplay_paramCheckBoxStr,
  SynchronizationTimeGroupBoxStr, SynchronizationTimeCheckBoxStr, SynchronizationTimeStaticTextStr, HiGroupBoxStr,
  HiGroupCheckBoxStr, HiGroupStaticTextStr, TextHiGroupStaticTextStr, InfoUserGroupBoxStr, UserStaticTextStr,
  FirmaStaticTextStr,
  // The page tree's nodes.
  SysMuneTreeViewStr, SysSpeedMuneTreeViewStr, SysTuningMuneTreeViewStr, SysSafetyMuneTreeViewStr,
  SysUtilitMuneTreeViewStr, InetMuneTreeViewStr, InetSpeedMuneTreeViewStr, HistoryMuneTreeViewStr,
  HistoryListMuneTreeViewStr,
  // The main menu.
  FileStr, MViewStr, MExitStr, MLanguageStr, MHelpNStr, MWhatisitStr, MOurProductStr, MAboutStr,
  // The top bar's Apply and Reset buttons.
  SpeedButton1Str, CancelSpeedButtonStr,
};

inline constexpr size_t UiTextCount = 115;
static_assert(static_cast<size_t>(UiKey::CancelSpeedButtonStr) + 1 == UiTextCount);

// What the language load does with a text.
enum class UiTextUse : uint8_t {
  Read,     // nothing: a handler reads it when it shows it (a box, a history row)
  Column,   // the head of a column of the history list
  Caption,  // the caption of each control named
  Hint,     // the hint of the control named
  Node,     // the text of a node of the page tree
};

struct UiTextTarget {
  UiTextUse Use = UiTextUse::Read;
  int Index = 0;                          // Column: the column; Node: the node's absolute index
  std::array<const char*, 4> Controls{};  // Caption, Hint: the controls by name, the rest null
};

struct UiTextEntry {
  const char16_t* Key;  // the key in the language file
  std::string Text;     // the current text, in code page 1251
  const char* BuiltIn;  // the text before any language is loaded
  UiTextTarget Target;  // where the language load puts it
};

// In the order of UiKey.
extern std::array<UiTextEntry, UiTextCount> UiTexts;

// The current text, read when it is needed so that a language switch shows
// at once.
const std::string& UiText(UiKey key);
