// The table of interface texts: its keys in their fixed order, and the
// built-in texts that the message boxes, the history list, the tree and the
// menus start with.
#include "UiTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Each key as the language files hold it, with its name in the program,
// in table order.
const std::pair<UiKey, const char16_t*> kKeys[] = {
    {UiKey::DClearSysocInfStr, u"DClearSysocInfStr"},
    {UiKey::NClearSysocInfStr, u"NClearSysocInfStr"},
    {UiKey::DAgreeCancelSpeedButtonStr, u"DAgreeCancelSpeedButtonStr"},
    {UiKey::NAgreeCancelSpeedButtonStr, u"NAgreeCancelSpeedButtonStr"},
    {UiKey::DDoneCancelSpeedButtonStr, u"DDoneCancelSpeedButtonStr"},
    {UiKey::NDoneCancelSpeedButtonStr, u"NDoneCancelSpeedButtonStr"},
    {UiKey::DAgreeSpeedButton1Str, u"DAgreeSpeedButton1Str"},
    {UiKey::NAgreeSpeedButton1Str, u"NAgreeSpeedButton1Str"},
    {UiKey::DDoneSpeedButton1Str, u"DDoneSpeedButton1Str"},
    {UiKey::NDoneSpeedButton1Str, u"NDoneSpeedButton1Str"},
    {UiKey::DNotFindProgram, u"DNotFindProgram"},
    {UiKey::NNotFindProgram, u"NNotFindProgram"},
    {UiKey::TypeAction1Str, u"TypeAction1Str"},
    {UiKey::TypeAction2Str, u"TypeAction2Str"},
    {UiKey::DAgreeClearHistoryStr, u"DAgreeClearHistoryStr"},
    {UiKey::NAgreeClearHistoryStr, u"NAgreeClearHistoryStr"},
    {UiKey::DRestoreStr, u"DRestoreStr"},
    {UiKey::NRestoreStr, u"NRestoreStr"},
    {UiKey::DAgreeRestoreStr, u"DAgreeRestoreStr"},
    {UiKey::NAgreeRestoreStr, u"NAgreeRestoreStr"},
    {UiKey::NumberColumnStr, u"NumberColumnStr"},
    {UiKey::DateColumnStr, u"DateColumnStr"},
    {UiKey::ActionColumnStr, u"ActionColumnStr"},
    {UiKey::restoreSpeedButtonStr, u"restoreSpeedButtonStr"},
    {UiKey::DelSpeedButtonStr, u"DelSpeedButtonStr"},
    {UiKey::HistoryStaticTextStr, u"HistoryStaticTextStr"},
    {UiKey::SFCSpeedButtonStr, u"SFCSpeedButtonStr"},
    {UiKey::MSCONFIGSpeedButtonStr, u"MSCONFIGSpeedButtonStr"},
    {UiKey::DefragmentSpeedButtonStr, u"DefragmentSpeedButtonStr"},
    {UiKey::NtBackupSpeedButtonStr, u"NtBackupSpeedButtonStr"},
    {UiKey::RegeditSpeedButtonStr, u"RegeditSpeedButtonStr"},
    {UiKey::DevmenedgerSpeedButtonStr, u"DevmenedgerSpeedButtonStr"},
    {UiKey::DiskSpeedButtonStr, u"DiskSpeedButtonStr"},
    {UiKey::DRXDSpeedButtonStr, u"DRXDSpeedButtonStr"},
    {UiKey::UserMSpeedButtonStr, u"UserMSpeedButtonStr"},
    {UiKey::WindowsUpdateSpeedButtonStr, u"WindowsUpdateSpeedButtonStr"},
    {UiKey::SevicesGrpeditSpeedButtonStr, u"SevicesGrpeditSpeedButtonStr"},
    {UiKey::GpeditSpeedButtonStr, u"GpeditSpeedButtonStr"},
    {UiKey::DisableHideSpeedButtonStr, u"DisableHideSpeedButtonStr"},
    {UiKey::HintDisableHideSpeedButtonStr, u"HintDisableHideSpeedButtonStr"},
    {UiKey::SystemStaticTextStr, u"SystemStaticTextStr"},
    {UiKey::InetStaticTextStr, u"InetStaticTextStr"},
    {UiKey::InetBitStaticTextStr, u"InetBitStaticTextStr"},
    {UiKey::InetSecStaticTextStr, u"InetSecStaticTextStr"},
    {UiKey::InetTCPBitStaticTextStr, u"InetTCPBitStaticTextStr"},
    {UiKey::NameSpacPrintCheckBoxStr, u"NameSpacPrintCheckBoxStr"},
    {UiKey::NameSpacWorkCheckBoxStr, u"NameSpacWorkCheckBoxStr"},
    {UiKey::EnableMTUAutoDiscoveryCheckBoxStr, u"EnableMTUAutoDiscoveryCheckBoxStr"},
    {UiKey::EnableSelectiveAcknowledgementSupportCheckBoxStr, u"EnableSelectiveAcknowledgementSupportCheckBoxStr"},
    {UiKey::EnableLargeTCPWindowSupportCheckBoxStr, u"EnableLargeTCPWindowSupportCheckBoxStr"},
    {UiKey::EUnitSizeCheckBoxStr, u"EUnitSizeCheckBoxStr"},
    {UiKey::ChangeMaximumTransmissionUnitSizeGroupBoxStr, u"ChangeMaximumTransmissionUnitSizeGroupBoxStr"},
    {UiKey::ChangetheDefaultTimetoLiveSettingGroupBoxStr, u"ChangetheDefaultTimetoLiveSettingGroupBoxStr"},
    {UiKey::VDefaultTimetoLiveSettingCheckBoxStr, u"VDefaultTimetoLiveSettingCheckBoxStr"},
    {UiKey::ChangetheWindowsTCPIPWindowSizeGroupBoxStr, u"ChangetheWindowsTCPIPWindowSizeGroupBoxStr"},
    {UiKey::ETCPIPWindowSizeCheckBoxStr, u"ETCPIPWindowSizeCheckBoxStr"},
    {UiKey::SeparateProcessCheckBoxStr, u"SeparateProcessCheckBoxStr"},
    {UiKey::AutomaticallyRestartExplorerwhenCrashesCheckBoxStr, u"AutomaticallyRestartExplorerwhenCrashesCheckBoxStr"},
    {UiKey::EnableClearPageFileatShutdownCheckBoxStr, u"EnableClearPageFileatShutdownCheckBoxStr"},
    {UiKey::DefaultSeparateVDMCheckBoxStr, u"DefaultSeparateVDMCheckBoxStr"},
    {UiKey::AutoCloseHungApplications_paramCheckBoxStr, u"AutoCloseHungApplications_paramCheckBoxStr"},
    {UiKey::WindowsXPTracking_paramCheckBoxStr, u"WindowsXPTracking_paramCheckBoxStr"},
    {UiKey::ServiceTimeOutValue_TIMEOUTGroupBoxStr, u"ServiceTimeOutValue_TIMEOUTGroupBoxStr"},
    {UiKey::ServiceTimeOutValue_TIMEOUTCheckBoxStr, u"ServiceTimeOutValue_TIMEOUTCheckBoxStr"},
    {UiKey::ApplicationTimeOutValue_TIMEOUTGroupBoxStr, u"ApplicationTimeOutValue_TIMEOUTGroupBoxStr"},
    {UiKey::ApplicationTimeOutValue_TIMEOUTCheckBoxStr, u"ApplicationTimeOutValue_TIMEOUTCheckBoxStr"},
    {UiKey::HungApplicationTimeOutValue_TIMEOUTGroupBoxStr, u"HungApplicationTimeOutValue_TIMEOUTGroupBoxStr"},
    {UiKey::HungApplicationTimeOutValue_TIMEOUTCheckBoxStr, u"HungApplicationTimeOutValue_TIMEOUTCheckBoxStr"},
    {UiKey::ServiceTimeOutValue_TIMEOUTStaticTextStr, u"ServiceTimeOutValue_TIMEOUTStaticTextStr"},
    {UiKey::NonCashCheckBoxStr, u"NonCashCheckBoxStr"},
    {UiKey::NonWriteDriveCheckBoxStr, u"NonWriteDriveCheckBoxStr"},
    {UiKey::NonUpdateDataCheckBoxStr, u"NonUpdateDataCheckBoxStr"},
    {UiKey::AutomaticDellDllCheckBoxStr, u"AutomaticDellDllCheckBoxStr"},
    {UiKey::KerrnelResidentCheckBoxStr, u"KerrnelResidentCheckBoxStr"},
    {UiKey::OptimizeDiskCacheSizeCheckBoxStr, u"OptimizeDiskCacheSizeCheckBoxStr"},
    {UiKey::EnableLargeSystemCacheCheckBoxStr, u"EnableLargeSystemCacheCheckBoxStr"},
    {UiKey::SpeedCDRomCheckBoxStr, u"SpeedCDRomCheckBoxStr"},
    {UiKey::DisabelPerCheckBoxStr, u"DisabelPerCheckBoxStr"},
    {UiKey::NonAnimateCheckBoxStr, u"NonAnimateCheckBoxStr"},
    {UiKey::StartMenuDelay_DELAYGroupBoxStr, u"StartMenuDelay_DELAYGroupBoxStr"},
    {UiKey::StartMenuDelay_DELAYStaticTextStr, u"StartMenuDelay_DELAYStaticTextStr"},
    {UiKey::ContigFileAllocSizeGroupBoxStr, u"ContigFileAllocSizeGroupBoxStr"},
    {UiKey::ContigFileAllocSizeCheckBoxStr, u"ContigFileAllocSizeCheckBoxStr"},
    {UiKey::ByteStaticTextStr, u"ByteStaticTextStr"},
    {UiKey::EnableDVDCheckBoxStr, u"EnableDVDCheckBoxStr"},
    {UiKey::CDAutoplay_paramCheckBoxStr, u"CDAutoplay_paramCheckBoxStr"},
    {UiKey::SynchronizationTimeGroupBoxStr, u"SynchronizationTimeGroupBoxStr"},
    {UiKey::SynchronizationTimeCheckBoxStr, u"SynchronizationTimeCheckBoxStr"},
    {UiKey::SynchronizationTimeStaticTextStr, u"SynchronizationTimeStaticTextStr"},
    {UiKey::HiGroupBoxStr, u"HiGroupBoxStr"},
    {UiKey::HiGroupCheckBoxStr, u"HiGroupCheckBoxStr"},
    {UiKey::HiGroupStaticTextStr, u"HiGroupStaticTextStr"},
    {UiKey::TextHiGroupStaticTextStr, u"TextHiGroupStaticTextStr"},
    {UiKey::InfoUserGroupBoxStr, u"InfoUserGroupBoxStr"},
    {UiKey::UserStaticTextStr, u"UserStaticTextStr"},
    {UiKey::FirmaStaticTextStr, u"FirmaStaticTextStr"},
    {UiKey::SysMuneTreeViewStr, u"SysMuneTreeViewStr"},
    {UiKey::SysSpeedMuneTreeViewStr, u"SysSpeedMuneTreeViewStr"},
    {UiKey::SysTuningMuneTreeViewStr, u"SysTuningMuneTreeViewStr"},
    {UiKey::SysSafetyMuneTreeViewStr, u"SysSafetyMuneTreeViewStr"},
    {UiKey::SysUtilitMuneTreeViewStr, u"SysUtilitMuneTreeViewStr"},
    {UiKey::InetMuneTreeViewStr, u"InetMuneTreeViewStr"},
    {UiKey::InetSpeedMuneTreeViewStr, u"InetSpeedMuneTreeViewStr"},
    {UiKey::HistoryMuneTreeViewStr, u"HistoryMuneTreeViewStr"},
    {UiKey::HistoryListMuneTreeViewStr, u"HistoryListMuneTreeViewStr"},
    {UiKey::FileStr, u"FileStr"},
    {UiKey::MViewStr, u"MViewStr"},
    {UiKey::MExitStr, u"MExitStr"},
    {UiKey::MLanguageStr, u"MLanguageStr"},
    {UiKey::MHelpNStr, u"MHelpNStr"},
    {UiKey::MWhatisitStr, u"MWhatisitStr"},
    {UiKey::MOurProductStr, u"MOurProductStr"},
    {UiKey::MAboutStr, u"MAboutStr"},
    {UiKey::SpeedButton1Str, u"SpeedButton1Str"},
    {UiKey::CancelSpeedButtonStr, u"CancelSpeedButtonStr"},
};

// Row (counted from 1) and built-in text, in code page 1251 as the program
// holds it.
struct BuiltIn {
  // Counted from 1, so the test reads UiTexts[Row - 1]; the rows left out of kBuiltIn have no
  // built-in text checked.
  size_t Row;
  const char* Text;
};

// Covers rows 1 to 23 and 97 to 115. Rows 98 and 103 hold equal texts, so a built-in text need not
// be unique to one key.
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

// Casts each UTF-16 unit to char, keeping only its low byte. That suits the keys of kKeys, which
// are plain ASCII names: u"FileStr" becomes "FileStr". The loop stops at the first zero unit, so
// the pointer must point at a terminated string.
std::string Narrow(const char16_t* key) {
  std::string text;
  for (const char16_t* c = key; *c != 0; ++c) text += static_cast<char>(*c);
  return text;
}

// The size is asserted first so that kKeys[i] is never read past its end. After that, each row
// must carry the key name listed for it, and each enum value must equal its 0-based index. For
// example, FileStr is at row 106 (built-in "File"), so UiKey::FileStr must cast to 105.
TEST(InterfaceTextsTest, KeysStandInTheirOrder) {
  ASSERT_EQ(UiTexts.size(), std::size(kKeys));
  for (size_t i = 0; i < UiTexts.size(); ++i) {
    // The message names the row (counted from 1) and the expected key, so a failure shows which
    // row broke the order.
    EXPECT_EQ(std::u16string(UiTexts[i].Key), kKeys[i].second) << "row " << i + 1 << ": " << Narrow(kKeys[i].second);
    // The enum value and the table index must agree, because UiText can then reach a row from its
    // key without a search.
    EXPECT_EQ(static_cast<size_t>(kKeys[i].first), i) << Narrow(kKeys[i].second);
  }
}

// Only the rows listed in kBuiltIn are compared. The text is compared byte for byte as
// std::string, after converting Row to an index.
TEST(InterfaceTextsTest, BuiltInTextsOfTheBoxesListTreeMenusAndButtons) {
  for (const BuiltIn& row : kBuiltIn)
    EXPECT_EQ(std::string(UiTexts[row.Row - 1].BuiltIn), row.Text) << "row " << row.Row;
}

// A text is read by its key, whatever its row.
TEST(InterfaceTextsTest, ATextIsReadByItsKey) {
  // Compares addresses, not contents: UiText must return the very Text object stored in the key's
  // row, not another string with equal text. The streamed value is the row counted from 1.
  for (size_t i = 0; i < UiTexts.size(); ++i) EXPECT_EQ(&UiText(kKeys[i].first), &UiTexts[i].Text) << i + 1;
}

// Null slots in target.Controls are skipped, so the result holds only the named controls, in their
// stored order; a target with no names gives an empty vector.
std::vector<std::string> Controls(const UiTextTarget& target) {
  std::vector<std::string> names;
  for (const char* name : target.Controls)
    if (name != nullptr) names.push_back(name);
  return names;
}

// Where the language load puts each text: the boxes' and the history rows'
// texts nowhere, the list's column heads, the tree's nodes, one hint, one
// text for the four unit labels, and every other text as the caption of the
// control that its key names.
TEST(InterfaceTextsTest, EachTextGoesWhereItsKeySays) {
  // The checks go by row range first and then by key. Rows 1-20 are read by code only, rows 21-23
  // are list columns, rows 97-105 are tree nodes, two keys have special targets, and every other
  // row is a caption.
  for (size_t i = 0; i < UiTexts.size(); ++i) {
    const size_t row = i + 1;
    const UiTextTarget& target = UiTexts[i].Target;
    // The key is narrowed once and used both for the trace and for the string comparisons below.
    const std::string key = Narrow(UiTexts[i].Key);
    // Attaches the key to every failure raised in this pass of the loop.
    SCOPED_TRACE(key);
    // Rows 1-20 (message-box texts and the two history action texts) must be of use Read and name
    // no control.
    if (row <= 20) {
      EXPECT_EQ(target.Use, UiTextUse::Read);
      EXPECT_TRUE(Controls(target).empty());
    } else if (row <= 23) {
      // Column index = row - 21: row 21 gives column 0, 22 gives 1, 23 gives 2.
      EXPECT_EQ(target.Use, UiTextUse::Column);
      EXPECT_EQ(target.Index, static_cast<int>(row - 21));
    } else if (row >= 97 && row <= 105) {
      // Node index = row - 97: row 97 gives node 0, and row 105 gives node 8.
      EXPECT_EQ(target.Use, UiTextUse::Node);
      EXPECT_EQ(target.Index, static_cast<int>(row - 97));
    } else if (key == "HintDisableHideSpeedButtonStr") {
      // The hint row sets a tooltip, not a caption, on the one button its key names after dropping
      // the "Hint" prefix and "Str".
      EXPECT_EQ(target.Use, UiTextUse::Hint);
      EXPECT_EQ(Controls(target), std::vector<std::string>{"DisableHideSpeedButton"});
    } else if (key == "ServiceTimeOutValue_TIMEOUTStaticTextStr") {
      // One text is the caption of four labels, in this order; no other row names more than one
      // control.
      EXPECT_EQ(target.Use, UiTextUse::Caption);
      EXPECT_EQ(Controls(target),
                (std::vector<std::string>{
                    "ServiceTimeOutValue_TIMEOUTStaticText", "ApplicationTimeOutValue_TIMEOUTStaticText",
                    "HungApplicationTimeOutValue_TIMEOUTStaticText", "StartMenuDelay_DELAYMSStaticText"}));
    } else {
      EXPECT_EQ(target.Use, UiTextUse::Caption);
      // ASSERT, not EXPECT: a key without the "Str" suffix stops the test before the control name
      // is derived from it.
      ASSERT_EQ(key.substr(key.size() - 3), "Str");
      // The control name is the key without its last three letters; for example,
      // "NonCashCheckBoxStr" gives "NonCashCheckBox".
      EXPECT_EQ(Controls(target), std::vector<std::string>{key.substr(0, key.size() - 3)});
    }
  }
}

}  // namespace
