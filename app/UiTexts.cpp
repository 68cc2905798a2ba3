/*
 * Holds one row per UiKey: its name as the key in the language files, where its text goes on the
 * windows (a Read() target, a list column, a tree node, a control's hint or the captions of named
 * controls) and a built-in text. Compile-time checks keep the rows complete and in key order.
 * During start-up the table is copied into UiTexts, and UiText returns an entry's Text by key.
 */
#include "UiTexts.h"

#include <iterator>

// Starts as "English"; nothing in this file reads or changes it, and the built-in texts below are
// set without regard to it.
std::string CurrentLanguage = "English";

namespace {

// One entry of the table below; its position in Rows must equal the value of Id, as InKeyOrder
// checks.
struct Row {
  UiKey Id;
  // The UiKey's own name as a UTF-16 literal. TEXT makes it from the same token as Id, so the key
  // and its name cannot drift apart.
  const char16_t* Key;
  // Where the text is placed. Every row in Rows builds it with one of the helpers below rather
  // than spelling it out.
  UiTextTarget Target;
  // The text in use until the entry's Text is replaced. This one pointer fills two members of the
  // entry built from this row.
  const char* BuiltIn;
};

// A target built from {}: no number and no control names.
constexpr UiTextTarget Read() { return {}; }
// A list column by index: Column(0), Column(1) and Column(2) label the number, date and action
// columns.
constexpr UiTextTarget Column(int column) { return {UiTextUse::Column, column, {}}; }
// A tree node by index: the nine node rows give 0 to 8 in the order they appear.
constexpr UiTextTarget Node(int node) { return {UiTextUse::Node, node, {}}; }
// The hint of exactly one named control, with the number left at 0. DisableHideSpeedButton has
// this hint row as well as a Caption row of its own.
constexpr UiTextTarget Hint(const char* control) { return {UiTextUse::Hint, 0, {control}}; }
// Any number of object names can share one text. The "ms" row passes four names, so one
// translation labels all three timeouts and the menu delay.
template <class... Names>
constexpr UiTextTarget Caption(Names... controls) {
  return {UiTextUse::Caption, 0, {controls...}};
}

// A row's key in the language files is the name of its UiKey.
#define TEXT(key, target, builtIn) Row{UiKey::key, u"" #key, target, builtIn}

// The built-in texts of rows 24 to 96 are the captions that the main window's
// form gives its controls.
constexpr Row Rows[] = {
    TEXT(DClearSysocInfStr, Read(), "Все скрытые Windows Компоненты были открыты. Теперь вы имете к ним доступ через \"Установка и удаление программ->Установка компонентов Windows\""),
    TEXT(NClearSysocInfStr, Read(), "Windows Компоненты открыты"),
    TEXT(DAgreeCancelSpeedButtonStr, Read(), "Вы уверены, что хотите сбросить все установленные значения?"),
    TEXT(NAgreeCancelSpeedButtonStr, Read(), "Сброс установок"),
    TEXT(DDoneCancelSpeedButtonStr, Read(), "Все установки успешно сброшены."),
    TEXT(NDoneCancelSpeedButtonStr, Read(), "Установки сброшены"),
    TEXT(DAgreeSpeedButton1Str, Read(), "Вы действительно желаете внести изменения в соотвествии с выбранной конфигурации?"),
    TEXT(NAgreeSpeedButton1Str, Read(), "Прменение конфигурации"),
    TEXT(DDoneSpeedButton1Str, Read(), "Все настройки были успешно внесены. Некоторые настройки вступять в силу после перезагрузки\nПерезагрузить компьютер чейчас?"),
    TEXT(NDoneSpeedButton1Str, Read(), "Настройки были успешно внесены"),
    TEXT(DNotFindProgram, Read(), "Ваша операционная система не поддерживает данную утилиту"),
    TEXT(NNotFindProgram, Read(), "Ошибка запуска утилиты"),
    TEXT(TypeAction1Str, Read(), "Оптимизация реестра"),
    TEXT(TypeAction2Str, Read(), "Восстановление истории"),
    TEXT(DAgreeClearHistoryStr, Read(), "Вся история будет удалена. Вы уверены, что хотите продолжить?"),
    TEXT(NAgreeClearHistoryStr, Read(), "Очистка истории"),
    TEXT(DRestoreStr, Read(), "Выбраная конфигурация была успешно восстановлена"),
    TEXT(NRestoreStr, Read(), "Отчет по восстановлению"),
    TEXT(DAgreeRestoreStr, Read(), "Вы уверены, что желаете востановить данную конфигурацию?"),
    TEXT(NAgreeRestoreStr, Read(), "Подтверждение восстановления"),
    TEXT(NumberColumnStr, Column(0), "№"),
    TEXT(DateColumnStr, Column(1), "Дата"),
    TEXT(ActionColumnStr, Column(2), "Действие"),
    TEXT(restoreSpeedButtonStr, Caption("restoreSpeedButton"), "Restore"),
    TEXT(DelSpeedButtonStr, Caption("DelSpeedButton"), "Delete all"),
    TEXT(HistoryStaticTextStr, Caption("HistoryStaticText"), "Before every change of the settings Velmora stores a snapshot of the configuration it replaces. The list of changes shows every snapshot with its date and brings back the one you choose."),
    TEXT(SFCSpeedButtonStr, Caption("SFCSpeedButton"), "System file check"),
    TEXT(MSCONFIGSpeedButtonStr, Caption("MSCONFIGSpeedButton"), "System configuration"),
    TEXT(DefragmentSpeedButtonStr, Caption("DefragmentSpeedButton"), "Disk defragmenter"),
    TEXT(NtBackupSpeedButtonStr, Caption("NtBackupSpeedButton"), "Backup"),
    TEXT(RegeditSpeedButtonStr, Caption("RegeditSpeedButton"), "Registry editor"),
    TEXT(DevmenedgerSpeedButtonStr, Caption("DevmenedgerSpeedButton"), "Device manager"),
    TEXT(DiskSpeedButtonStr, Caption("DiskSpeedButton"), "Disk management"),
    TEXT(DRXDSpeedButtonStr, Caption("DRXDSpeedButton"), "DirectX diagnostics"),
    TEXT(UserMSpeedButtonStr, Caption("UserMSpeedButton"), "Local users and groups"),
    TEXT(WindowsUpdateSpeedButtonStr, Caption("WindowsUpdateSpeedButton"), "Windows Update"),
    TEXT(SevicesGrpeditSpeedButtonStr, Caption("SevicesGrpeditSpeedButton"), "Services"),
    TEXT(GpeditSpeedButtonStr, Caption("GpeditSpeedButton"), "Group policy"),
    TEXT(DisableHideSpeedButtonStr, Caption("DisableHideSpeedButton"), "Show the hidden Windows components"),
    TEXT(HintDisableHideSpeedButtonStr, Hint("DisableHideSpeedButton"), "Lists the Windows components that Setup hides in Add or Remove Programs"),
    TEXT(SystemStaticTextStr, Caption("SystemStaticText"), "The System pages tune the speed, the settings and the reliability of Windows and start its administration tools. Choose a page in the tree on the left, change what you need and press Apply."),
    TEXT(InetStaticTextStr, Caption("InetStaticText"), "The Network page tunes the TCP/IP stack of Windows and the search of the network for printers and scheduled tasks."),
    TEXT(InetBitStaticTextStr, Caption("InetBitStaticText"), "bytes"),
    TEXT(InetSecStaticTextStr, Caption("InetSecStaticText"), "seconds"),
    TEXT(InetTCPBitStaticTextStr, Caption("InetTCPBitStaticText"), "bytes"),
    TEXT(NameSpacPrintCheckBoxStr, Caption("NameSpacPrintCheckBox"), "Don't search the network for printers"),
    TEXT(NameSpacWorkCheckBoxStr, Caption("NameSpacWorkCheckBox"), "Don't search the network for scheduled tasks"),
    TEXT(EnableMTUAutoDiscoveryCheckBoxStr, Caption("EnableMTUAutoDiscoveryCheckBox"), "Find the largest transmission unit of a path automatically"),
    TEXT(EnableSelectiveAcknowledgementSupportCheckBoxStr, Caption("EnableSelectiveAcknowledgementSupportCheckBox"), "Acknowledge received data selectively"),
    TEXT(EnableLargeTCPWindowSupportCheckBoxStr, Caption("EnableLargeTCPWindowSupportCheckBox"), "Allow TCP windows larger than 64 KB"),
    TEXT(EUnitSizeCheckBoxStr, Caption("EUnitSizeCheckBox"), "Set the size:"),
    TEXT(ChangeMaximumTransmissionUnitSizeGroupBoxStr, Caption("ChangeMaximumTransmissionUnitSizeGroupBox"), "Maximum transmission unit (MTU)"),
    TEXT(ChangetheDefaultTimetoLiveSettingGroupBoxStr, Caption("ChangetheDefaultTimetoLiveSettingGroupBox"), "Default time to live (TTL)"),
    TEXT(VDefaultTimetoLiveSettingCheckBoxStr, Caption("VDefaultTimetoLiveSettingCheckBox"), "Set the time:"),
    TEXT(ChangetheWindowsTCPIPWindowSizeGroupBoxStr, Caption("ChangetheWindowsTCPIPWindowSizeGroupBox"), "TCP/IP receive window size"),
    TEXT(ETCPIPWindowSizeCheckBoxStr, Caption("ETCPIPWindowSizeCheckBox"), "Set the size:"),
    TEXT(SeparateProcessCheckBoxStr, Caption("SeparateProcessCheckBox"), "Open folder windows in a separate process"),
    TEXT(AutomaticallyRestartExplorerwhenCrashesCheckBoxStr, Caption("AutomaticallyRestartExplorerwhenCrashesCheckBox"), "Restart Explorer automatically when it fails"),
    TEXT(EnableClearPageFileatShutdownCheckBoxStr, Caption("EnableClearPageFileatShutdownCheckBox"), "Clear the page file at shutdown"),
    TEXT(DefaultSeparateVDMCheckBoxStr, Caption("DefaultSeparateVDMCheckBox"), "Run every 16-bit program in its own memory"),
    TEXT(AutoCloseHungApplications_paramCheckBoxStr, Caption("AutoCloseHungApplications_paramCheckBox"), "End programs that stop responding automatically"),
    TEXT(WindowsXPTracking_paramCheckBoxStr, Caption("WindowsXPTracking_paramCheckBox"), "Turn off the performance tracking of Windows"),
    TEXT(ServiceTimeOutValue_TIMEOUTGroupBoxStr, Caption("ServiceTimeOutValue_TIMEOUTGroupBox"), "Time given to services to end at shutdown"),
    TEXT(ServiceTimeOutValue_TIMEOUTCheckBoxStr, Caption("ServiceTimeOutValue_TIMEOUTCheckBox"), "Set the time:"),
    TEXT(ApplicationTimeOutValue_TIMEOUTGroupBoxStr, Caption("ApplicationTimeOutValue_TIMEOUTGroupBox"), "Time given to programs to end at shutdown"),
    TEXT(ApplicationTimeOutValue_TIMEOUTCheckBoxStr, Caption("ApplicationTimeOutValue_TIMEOUTCheckBox"), "Set the time:"),
    TEXT(HungApplicationTimeOutValue_TIMEOUTGroupBoxStr, Caption("HungApplicationTimeOutValue_TIMEOUTGroupBox"), "Time after which a program counts as not responding"),
    TEXT(HungApplicationTimeOutValue_TIMEOUTCheckBoxStr, Caption("HungApplicationTimeOutValue_TIMEOUTCheckBox"), "Set the time:"),
    // The unit label of every timeout and of the menu delay.
    TEXT(ServiceTimeOutValue_TIMEOUTStaticTextStr,
         Caption("ServiceTimeOutValue_TIMEOUTStaticText", "ApplicationTimeOutValue_TIMEOUTStaticText",
                 "HungApplicationTimeOutValue_TIMEOUTStaticText", "StartMenuDelay_DELAYMSStaticText"),
         "ms"),
    TEXT(NonCashCheckBoxStr, Caption("NonCashCheckBox"), "Don't create short (8.3) names for NTFS files"),
    TEXT(NonWriteDriveCheckBoxStr, Caption("NonWriteDriveCheckBox"), "Don't page drivers and system code out to disk"),
    TEXT(NonUpdateDataCheckBoxStr, Caption("NonUpdateDataCheckBox"), "Don't update the last access time of NTFS files"),
    TEXT(AutomaticDellDllCheckBoxStr, Caption("AutomaticDellDllCheckBox"), "Unload libraries from memory when no program uses them"),
    TEXT(KerrnelResidentCheckBoxStr, Caption("KerrnelResidentCheckBox"), "Keep the kernel in memory"),
    TEXT(OptimizeDiskCacheSizeCheckBoxStr, Caption("OptimizeDiskCacheSizeCheckBox"), "Size the disk cache to the memory of this computer"),
    TEXT(EnableLargeSystemCacheCheckBoxStr, Caption("EnableLargeSystemCacheCheckBox"), "Use a large system cache"),
    TEXT(SpeedCDRomCheckBoxStr, Caption("SpeedCDRomCheckBox"), "Speed up the CD-ROM cache"),
    TEXT(DisabelPerCheckBoxStr, Caption("DisabelPerCheckBox"), "Use the classic shell"),
    TEXT(NonAnimateCheckBoxStr, Caption("NonAnimateCheckBox"), "Don't animate windows when they are minimised or restored"),
    TEXT(StartMenuDelay_DELAYGroupBoxStr, Caption("StartMenuDelay_DELAYGroupBox"), "Menu delay"),
    TEXT(StartMenuDelay_DELAYStaticTextStr, Caption("StartMenuDelay_DELAYStaticText"), "Open menus after:"),
    TEXT(ContigFileAllocSizeGroupBoxStr, Caption("ContigFileAllocSizeGroupBox"), "Contiguous file allocation size"),
    TEXT(ContigFileAllocSizeCheckBoxStr, Caption("ContigFileAllocSizeCheckBox"), "Set the size:"),
    TEXT(ByteStaticTextStr, Caption("ByteStaticText"), "bytes"),
    TEXT(EnableDVDCheckBoxStr, Caption("EnableDVDCheckBox"), "Play DVDs in Windows Media Player"),
    TEXT(CDAutoplay_paramCheckBoxStr, Caption("CDAutoplay_paramCheckBox"), "Turn off the autoplay of CDs"),
    TEXT(SynchronizationTimeGroupBoxStr, Caption("SynchronizationTimeGroupBox"), "Time synchronisation"),
    TEXT(SynchronizationTimeCheckBoxStr, Caption("SynchronizationTimeCheckBox"), "Synchronise every:"),
    TEXT(SynchronizationTimeStaticTextStr, Caption("SynchronizationTimeStaticText"), "hours"),
    TEXT(HiGroupBoxStr, Caption("HiGroupBox"), "Logon notice"),
    TEXT(HiGroupCheckBoxStr, Caption("HiGroupCheckBox"), "Show a notice before logon"),
    TEXT(HiGroupStaticTextStr, Caption("HiGroupStaticText"), "Caption:"),
    TEXT(TextHiGroupStaticTextStr, Caption("TextHiGroupStaticText"), "Text:"),
    TEXT(InfoUserGroupBoxStr, Caption("InfoUserGroupBox"), "Registered user"),
    TEXT(UserStaticTextStr, Caption("UserStaticText"), "Owner:"),
    TEXT(FirmaStaticTextStr, Caption("FirmaStaticText"), "Organisation:"),
    TEXT(SysMuneTreeViewStr, Node(0), "Система"),
    TEXT(SysSpeedMuneTreeViewStr, Node(1), "Быстродействие"),
    TEXT(SysTuningMuneTreeViewStr, Node(2), "Настройка"),
    TEXT(SysSafetyMuneTreeViewStr, Node(3), "Надежность"),
    TEXT(SysUtilitMuneTreeViewStr, Node(4), "Утилиты"),
    TEXT(InetMuneTreeViewStr, Node(5), "Сеть"),
    TEXT(InetSpeedMuneTreeViewStr, Node(6), "Быстродействие"),
    TEXT(HistoryMuneTreeViewStr, Node(7), "История"),
    TEXT(HistoryListMuneTreeViewStr, Node(8), "История изменений"),
    TEXT(FileStr, Caption("File"), "File"),
    TEXT(MViewStr, Caption("MView"), "Вид"),
    TEXT(MExitStr, Caption("MExit"), "Exit"),
    TEXT(MLanguageStr, Caption("MLanguage"), "Язык"),
    TEXT(MHelpNStr, Caption("MHelpN"), "Помощь"),
    TEXT(MWhatisitStr, Caption("MWhatisit"), "Что это?"),
    TEXT(MOurProductStr, Caption("MOurProduct"), "Наши продукты"),
    TEXT(MAboutStr, Caption("MAbout"), "О программе"),
    TEXT(SpeedButton1Str, Caption("SpeedButton1"), "Применить"),
    TEXT(CancelSpeedButtonStr, Caption("CancelSpeedButton"), "Сбросить"),
};

#undef TEXT

// Together with InKeyOrder below, this means every UiKey value below UiTextCount has exactly one
// row. A key added without a row, or a row added without a key, fails the build.
static_assert(std::size(Rows) == UiTextCount);

// consteval runs only at compile time, so checking the order costs nothing when the program runs.
consteval bool InKeyOrder() {
  // Row n must hold the key whose value is n. For example, putting DateColumnStr before
  // NumberColumnStr makes this false and stops the build.
  for (size_t row = 0; row < std::size(Rows); ++row)
    if (static_cast<size_t>(Rows[row].Id) != row) return false;
  return true;
}
// This order is what lets UiText index the array by a key's value with no search.
static_assert(InKeyOrder());

// Rows stays constexpr and read-only, so this copies it into entries that can be assigned later.
std::array<UiTextEntry, UiTextCount> BuiltInTexts() {
  // Value-initialised first; the loop then overwrites every slot, so no slot keeps its zero state.
  std::array<UiTextEntry, UiTextCount> texts{};
  for (size_t row = 0; row < UiTextCount; ++row)
    texts[row] = {Rows[row].Key, Rows[row].BuiltIn, Rows[row].BuiltIn, Rows[row].Target};
  return texts;
}

}  // namespace

// Built while this file's globals are dynamically initialised, not at compile time, because each
// entry holds a std::string. It is not const, so its entries can be assigned.
std::array<UiTextEntry, UiTextCount> UiTexts = BuiltInTexts();

// Indexes by the key's value, which the checks above match to its row. The key must be below
// UiTextCount, because nothing here checks it. The reference stays tied to the entry, so a later
// change of its Text shows through it.
const std::string& UiText(UiKey key) { return UiTexts[static_cast<size_t>(key)].Text; }
