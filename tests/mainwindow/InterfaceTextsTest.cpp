// The table of interface texts: its keys in their fixed order, and the
// built-in texts that the message boxes, the history list, the tree and the
// menus start with.
#include "UiTexts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char16_t* const kKeys[] = {
    u"DClearSysocInfStr", u"NClearSysocInfStr", u"DAgreeCancelSpeedButtonStr", u"NAgreeCancelSpeedButtonStr",
    u"DDoneCancelSpeedButtonStr", u"NDoneCancelSpeedButtonStr", u"DAgreeSpeedButton1Str", u"NAgreeSpeedButton1Str",
    u"DDoneSpeedButton1Str", u"NDoneSpeedButton1Str", u"DNotFindProgram", u"NNotFindProgram", u"TypeAction1Str",
    u"TypeAction2Str", u"DAgreeClearHistoryStr", u"NAgreeClearHistoryStr", u"DRestoreStr", u"NRestoreStr",
    u"DAgreeRestoreStr", u"NAgreeRestoreStr", u"NumberColumnStr", u"DateColumnStr", u"ActionColumnStr",
    u"restoreSpeedButtonStr", u"DelSpeedButtonStr", u"HistoryStaticTextStr", u"SFCSpeedButtonStr",
    u"MSCONFIGSpeedButtonStr", u"DefragmentSpeedButtonStr", u"NtBackupSpeedButtonStr", u"RegeditSpeedButtonStr",
    u"DevmenedgerSpeedButtonStr", u"DiskSpeedButtonStr", u"DRXDSpeedButtonStr", u"UserMSpeedButtonStr",
    u"WindowsUpdateSpeedButtonStr", u"SevicesGrpeditSpeedButtonStr", u"GpeditSpeedButtonStr",
    u"DisableHideSpeedButtonStr", u"HintDisableHideSpeedButtonStr", u"SystemStaticTextStr", u"InetStaticTextStr",
    u"InetBitStaticTextStr", u"InetSecStaticTextStr", u"InetTCPBitStaticTextStr", u"NameSpacPrintCheckBoxStr",
    u"NameSpacWorkCheckBoxStr", u"EnableMTUAutoDiscoveryCheckBoxStr",
    u"EnableSelectiveAcknowledgementSupportCheckBoxStr", u"EnableLargeTCPWindowSupportCheckBoxStr",
    u"EUnitSizeCheckBoxStr", u"ChangeMaximumTransmissionUnitSizeGroupBoxStr",
    u"ChangetheDefaultTimetoLiveSettingGroupBoxStr", u"VDefaultTimetoLiveSettingCheckBoxStr",
    u"ChangetheWindowsTCPIPWindowSizeGroupBoxStr", u"ETCPIPWindowSizeCheckBoxStr", u"SeparateProcessCheckBoxStr",
    u"AutomaticallyRestartExplorerwhenCrashesCheckBoxStr", u"EnableClearPageFileatShutdownCheckBoxStr",
    u"DefaultSeparateVDMCheckBoxStr", u"AutoCloseHungApplications_paramCheckBoxStr",
    u"WindowsXPTracking_paramCheckBoxStr", u"ServiceTimeOutValue_TIMEOUTGroupBoxStr",
    u"ServiceTimeOutValue_TIMEOUTCheckBoxStr", u"ApplicationTimeOutValue_TIMEOUTGroupBoxStr",
    u"ApplicationTimeOutValue_TIMEOUTCheckBoxStr", u"HungApplicationTimeOutValue_TIMEOUTGroupBoxStr",
    u"HungApplicationTimeOutValue_TIMEOUTCheckBoxStr", u"ServiceTimeOutValue_TIMEOUTStaticTextStr",
    u"NonCashCheckBoxStr", u"NonWriteDriveCheckBoxStr", u"NonUpdateDataCheckBoxStr", u"AutomaticDellDllCheckBoxStr",
    u"KerrnelResidentCheckBoxStr", u"OptimizeDiskCacheSizeCheckBoxStr", u"EnableLargeSystemCacheCheckBoxStr",
    u"SpeedCDRomCheckBoxStr", u"DisabelPerCheckBoxStr", u"NonAnimateCheckBoxStr", u"StartMenuDelay_DELAYGroupBoxStr",
    u"StartMenuDelay_DELAYStaticTextStr", u"ContigFileAllocSizeGroupBoxStr", u"ContigFileAllocSizeCheckBoxStr",
    u"ByteStaticTextStr", u"EnableDVDCheckBoxStr", u"CDAutoplay_paramCheckBoxStr", u"SynchronizationTimeGroupBoxStr",
    u"SynchronizationTimeCheckBoxStr", u"SynchronizationTimeStaticTextStr", u"HiGroupBoxStr", u"HiGroupCheckBoxStr",
    u"HiGroupStaticTextStr", u"TextHiGroupStaticTextStr", u"InfoUserGroupBoxStr", u"UserStaticTextStr",
    u"FirmaStaticTextStr", u"SysMuneTreeViewStr", u"SysSpeedMuneTreeViewStr", u"SysTuningMuneTreeViewStr",
    u"SysSafetyMuneTreeViewStr", u"SysUtilitMuneTreeViewStr", u"InetMuneTreeViewStr", u"InetSpeedMuneTreeViewStr",
    u"HistoryMuneTreeViewStr", u"HistoryListMuneTreeViewStr", u"FileStr", u"MViewStr", u"MExitStr", u"MLanguageStr",
    u"MHelpNStr", u"MWhatisitStr", u"MOurProductStr", u"MAboutStr", u"SpeedButton1Str", u"CancelSpeedButtonStr"};

// Row (counted from 1) and built-in text, in code page 1251 as the program
// holds it.
struct BuiltIn {
  size_t Row;
  const char* Text;
};

const BuiltIn kBuiltIn[] = {
    {1, "Все скрытые Windows Компоненты были открыты. Теперь вы имете к ним доступ через \"Установка и удаление программ->Установка компонентов Windows\""},
    {2, "Windows Компоненты открыты"},
    {3, "Вы уверены, что хотите сбросить все установленные значения?"},
    {4, "Сброс установок"},
    {5, "Все установки успешно сброшены."},
    {6, "Установки сброшены"},
    {7, "Вы действительно желаете внести изменения в соотвествии с выбранной конфигурации?"},
    {8, "Прменение конфигурации"},
    {9, "Все настройки были успешно внесены. Некоторые настройки вступять в силу после перезагрузки\nПерезагрузить компьютер чейчас?"},
    {10, "Настройки были успешно внесены"},
    {11, "Ваша операционная система не поддерживает данную утилиту"},
    {12, "Ошибка запуска утилиты"},
    {13, "Оптимизация реестра"},
    {14, "Восстановление истории"},
    {15, "Вся история будет удалена. Вы уверены, что хотите продолжить?"},
    {16, "Очистка истории"},
    {17, "Выбраная конфигурация была успешно восстановлена"},
    {18, "Отчет по восстановлению"},
    {19, "Вы уверены, что желаете востановить данную конфигурацию?"},
    {20, "Подтверждение восстановления"},
    {21, "№"},
    {22, "Дата"},
    {23, "Действие"},
    {97, "Система"},
    {98, "Быстродействие"},
    {99, "Настройка"},
    {100, "Надежность"},
    {101, "Утилиты"},
    {102, "Сеть"},
    {103, "Быстродействие"},
    {104, "История"},
    {105, "История изменений"},
    {106, "File"},
    {107, "Вид"},
    {108, "Exit"},
    {109, "Язык"},
    {110, "Помощь"},
    {111, "Что это?"},
    {112, "Наши продукты"},
    {113, "О программе"},
    {114, "Применить"},
    {115, "Сбросить"},
};

std::string Narrow(const char16_t* key) {
  std::string text;
  for (const char16_t* c = key; *c != 0; ++c) text += static_cast<char>(*c);
  return text;
}

TEST(InterfaceTextsTest, KeysStandInTheirOrder) {
  ASSERT_EQ(UiTexts.size(), std::size(kKeys));
  for (size_t i = 0; i < UiTexts.size(); ++i)
    EXPECT_EQ(std::u16string(UiTexts[i].Key), kKeys[i]) << "row " << i + 1 << ": " << Narrow(kKeys[i]);
}

TEST(InterfaceTextsTest, BuiltInTextsOfTheBoxesListTreeMenusAndButtons) {
  for (const BuiltIn& row : kBuiltIn)
    EXPECT_EQ(std::string(UiTexts[row.Row - 1].BuiltIn), row.Text) << "row " << row.Row;
}

// A text is found by its key, whatever its row.
TEST(InterfaceTextsTest, ATextIsReadByItsKey) {
  for (size_t i = 0; i < UiTexts.size(); ++i) EXPECT_EQ(&UiText(UiTexts[i].Key), &UiTexts[i].Text) << i + 1;
}

}  // namespace
