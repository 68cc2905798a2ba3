// The main window's settings pages: the page tree and its page switching,
// every setting shown in its controls and read back from them, the override
// boxes, the spin edits' check of what is typed, the cluster-size group and
// the history list.
#include "Windowmain.h"

#include "HistoryRow.h"
#include "UiTexts.h"
#include "WindowmainTopics.h"
#include "WindowmainTree.h"

#include "Catalog.h"
#include "ErrorLog/ErrorLog.h"
#include "SIniFile/SIniFile.h"
#include "XFunc/XFunc.h"

#include <framework/Application.h>
#include <framework/Text.h>

#include <windows.h>

#include <memory>
#include <vector>

using framework::FromQt;
using framework::ToQt;

namespace {

// The spin edits without a member of LastValidTexts keep their last valid
// text here; each window starts them as its edits' texts.
std::string LastValidStartMenuDelay;
std::string LastValidSynchronizationTime;

// A null buffer gives an empty string; otherwise exactly Length characters are copied, so the text
// does not end at the first null character.
std::string TextOf(const StringXP<char>& text) {
  return text.Buffer != nullptr ? std::string(text.Buffer, text.Length) : std::string();
}

// A cluster size offered by the settings file; the list is meant to hold
// decimal numbers only, and anything else is named to the user.
DWORD ClusterSize(const std::string& text) {
  // An empty entry is named as an empty list, so the message differs from that of a non-numeric
  // entry.
  if (text.empty()) throw Exception("The list of cluster sizes in Velmora.ini is empty.");
  // Made once and thrown from two places: from the IsNumeric test, and from the loop when the
  // value passes 32 bits.
  const Exception notANumber("The cluster size \"" + text + "\" in Velmora.ini is not a decimal number.");
  if (!IsNumeric(text.c_str())) throw notANumber;
  uint64_t value = 0;
  // Takes each character as a digit, as IsNumeric passed it. The check after each step keeps the
  // total at most 0xFFFFFFFF, so the next value * 10 + 9 cannot overflow 64 bits. For example,
  // "4294967295" is returned, while "4294967296" passes the limit on its last digit and throws.
  // "0004096" gives 4096.
  for (const char digit : text) {
    value = value * 10 + static_cast<uint64_t>(digit - '0');
    if (value > 0xFFFFFFFFu) throw notANumber;
  }
  return static_cast<DWORD>(value);
}

// Rows of the field and control mapping.
struct FlagRow {
  // A member of the settings struct that holds a flag; ShowCurrentSettings and
  // SettingsFromControls treat only the value 1 as on.
  BYTE OPTIMIZATION_DATA::*Field;
  // The check box on the generated form, reached through this window, which derives from the form.
  QCheckBox* Ui::TMainWindowForm::*Box;
  bool Inverted;  // the box shows the opposite of the setting
};

// Each row is read in both directions: by ShowCurrentSettings to set a box, and by
// SettingsFromControls to write the field back. An inverted row shows a field of 1 as an unchecked
// box, and writes 0 when its box is checked.
constexpr FlagRow FlagRows[] = {
    {&OPTIMIZATION_DATA::ClassicShell, &Ui::TMainWindowForm::DisabelPerCheckBox, false},
    {&OPTIMIZATION_DATA::SeparateProcess, &Ui::TMainWindowForm::SeparateProcessCheckBox, false},
    {&OPTIMIZATION_DATA::NtfsDisable8dot3NameCreation, &Ui::TMainWindowForm::NonCashCheckBox, false},
    {&OPTIMIZATION_DATA::NetworkPrinters, &Ui::TMainWindowForm::NameSpacPrintCheckBox, true},
    {&OPTIMIZATION_DATA::NetworkScheduledTasks, &Ui::TMainWindowForm::NameSpacWorkCheckBox, true},
    {&OPTIMIZATION_DATA::MinAnimate, &Ui::TMainWindowForm::NonAnimateCheckBox, true},
    {&OPTIMIZATION_DATA::DisablePagingExecutive, &Ui::TMainWindowForm::NonWriteDriveCheckBox, false},
    {&OPTIMIZATION_DATA::NtfsDisableLastAccessUpdate, &Ui::TMainWindowForm::NonUpdateDataCheckBox, false},
    {&OPTIMIZATION_DATA::CdfsCache, &Ui::TMainWindowForm::SpeedCDRomCheckBox, false},
    {&OPTIMIZATION_DATA::AlwaysUnloadDLL, &Ui::TMainWindowForm::AutomaticDellDllCheckBox, false},
    {&OPTIMIZATION_DATA::AutoEndTasks, &Ui::TMainWindowForm::AutoCloseHungApplications_paramCheckBox, false},
    {&OPTIMIZATION_DATA::AutoRestartShell, &Ui::TMainWindowForm::AutomaticallyRestartExplorerwhenCrashesCheckBox,
     false},
    {&OPTIMIZATION_DATA::KernelResident, &Ui::TMainWindowForm::KerrnelResidentCheckBox, false},
    {&OPTIMIZATION_DATA::IOPageLockLimit, &Ui::TMainWindowForm::OptimizeDiskCacheSizeCheckBox, false},
    {&OPTIMIZATION_DATA::LargeSystemCache, &Ui::TMainWindowForm::EnableLargeSystemCacheCheckBox, false},
    {&OPTIMIZATION_DATA::CdromAutoRun, &Ui::TMainWindowForm::CDAutoplay_paramCheckBox, true},
    {&OPTIMIZATION_DATA::ClearPageFileAtShutdown, &Ui::TMainWindowForm::EnableClearPageFileatShutdownCheckBox, false},
    {&OPTIMIZATION_DATA::NoInstrumentation, &Ui::TMainWindowForm::WindowsXPTracking_paramCheckBox, false},
    {&OPTIMIZATION_DATA::DefaultSeparateVDM, &Ui::TMainWindowForm::DefaultSeparateVDMCheckBox, false},
    {&OPTIMIZATION_DATA::EnablePMTUDiscovery, &Ui::TMainWindowForm::EnableMTUAutoDiscoveryCheckBox, false},
    {&OPTIMIZATION_DATA::SackOpts, &Ui::TMainWindowForm::EnableSelectiveAcknowledgementSupportCheckBox, false},
    {&OPTIMIZATION_DATA::Tcp1323Opts, &Ui::TMainWindowForm::EnableLargeTCPWindowSupportCheckBox, false},
    {&OPTIMIZATION_DATA::EnableDVDUI, &Ui::TMainWindowForm::EnableDVDCheckBox, false},
};

// A number behind an override box: VALUE_NOT_SET while the box is unchecked.
struct OverrideRow {
  // A number field that holds VALUE_NOT_SET when its override box is unchecked.
  DWORD OPTIMIZATION_DATA::*Field;
  QCheckBox* Ui::TMainWindowForm::*Box;
  TCSpinEdit* Ui::TMainWindowForm::*Edit;
  // The field is the edit's value times Unit. With 3600, an edit showing 2 writes 7200 to the
  // field. A field of 5400 shows 1, because the division is an integer one.
  DWORD Unit;  // the field's units in one unit of the edit
};

// Like FlagRows, each row is read by both the show and the read-back method, so a new override
// setting needs only a row here and its click and change handlers.
constexpr OverrideRow OverrideRows[] = {
    {&OPTIMIZATION_DATA::WaitToKillServiceTimeout, &Ui::TMainWindowForm::ServiceTimeOutValue_TIMEOUTCheckBox,
     &Ui::TMainWindowForm::ServiceTimeOutValue_TIMEOUTCSpinEdit, 1},
    {&OPTIMIZATION_DATA::WaitToKillAppTimeout, &Ui::TMainWindowForm::ApplicationTimeOutValue_TIMEOUTCheckBox,
     &Ui::TMainWindowForm::ApplicationTimeOutValue_TIMEOUTCSpinEdit, 1},
    {&OPTIMIZATION_DATA::HungAppTimeout, &Ui::TMainWindowForm::HungApplicationTimeOutValue_TIMEOUTCheckBox,
     &Ui::TMainWindowForm::HungApplicationTimeOutValue_TIMEOUTCSpinEdit, 1},
    {&OPTIMIZATION_DATA::MTU, &Ui::TMainWindowForm::EUnitSizeCheckBox, &Ui::TMainWindowForm::VUnitSizeCSpinEdit, 1},
    {&OPTIMIZATION_DATA::TCPWindowSize, &Ui::TMainWindowForm::ETCPIPWindowSizeCheckBox,
     &Ui::TMainWindowForm::VTCPIPWindowSizeCSpinEdit, 1},
    {&OPTIMIZATION_DATA::DefaultTTL, &Ui::TMainWindowForm::VDefaultTimetoLiveSettingCheckBox,
     &Ui::TMainWindowForm::VDefaultTimetoLiveSettingCSpinEdit, 1},
    // Seconds in the registry, hours in the window.
    {&OPTIMIZATION_DATA::SpecialPollInterval, &Ui::TMainWindowForm::SynchronizationTimeCheckBox,
     &Ui::TMainWindowForm::SynchronizationTimeCSpinEdit, 3600},
};

// A string field of the settings struct paired with the line edit that shows it and supplies it
// back.
struct TextRow {
  StringXP<char> OPTIMIZATION_DATA::*Field;
  QLineEdit* Ui::TMainWindowForm::*Edit;
};

constexpr TextRow TextRows[] = {
    {&OPTIMIZATION_DATA::RegisteredOwner, &Ui::TMainWindowForm::UserEdit},
    {&OPTIMIZATION_DATA::RegisteredOrganization, &Ui::TMainWindowForm::FirmaEdit},
    {&OPTIMIZATION_DATA::LegalNoticeCaption, &Ui::TMainWindowForm::HiGroupEdit},
    {&OPTIMIZATION_DATA::LegalNoticeText, &Ui::TMainWindowForm::TextHiGroupEdit},
};

}  // namespace

void TMainWindowForm::MuneTreeViewChanging(QObject*, QTreeWidgetItem* Node, bool& AllowChange) {
  // The node's absolute index selects the page, the image and, in help mode, the help node.
  const int index = AbsoluteIndex(MuneTreeView, Node);
  // In help mode a click on a node does not switch pages: it only records which node was asked
  // about, and the change is refused.
  if (HelpMode) {
    HelpNodeIndex = index;
    AllowChange = false;
    return;
  }
  // Ordered by the nodes' absolute indexes; index must be below PageCount, or pages[index] reads
  // past the array.
  QScrollArea* const pages[PageCount] = {SystemScrollBox, SystemSpeedScrollBox, SettingsScrollBox,
                                         SafetyScrollBox, UtilitesScrollBox,    InetScrollBox,
                                         NetScrollBox,    HistoryScrollBox,     ListHistoryScrollBox};
  // Every page is hidden first, so exactly one page shows after the switch.
  for (QScrollArea* page : pages) page->hide();
  pages[index]->show();
  InfoStaticText->setText(Node->text(0));
  Image1->clear();
  Image1->setPixmap(ImageList16X16[NodeImages[index]]);
  // Each page switch leaves the restore button disabled.
  restoreSpeedButton->setEnabled(false);
}

void TMainWindowForm::MuneTreeViewChange(QObject*, QTreeWidgetItem*) {}

void TMainWindowForm::MuneTreeViewAdvancedCustomDrawItem(QObject*, QTreeWidgetItem* Node,
                                                         QStyleOptionViewItem& Option) {
  const int index = AbsoluteIndex(MuneTreeView, Node);
  // The nodes at absolute indexes 0, 5 and 7 are drawn bold; every other node keeps the font it
  // was given.
  if (index == 0 || index == 5 || index == 7) Option.font.setBold(true);
}

void TMainWindowForm::ShowCurrentSettings() {
  // Starts from a fresh struct filled by ReadCurrentSettings, so the window shows the settings in
  // force now rather than what was last typed.
  OPTIMIZATION_DATA data;
  ReadCurrentSettings(&data);
  ShowCurrentSettings(data);
}

void TMainWindowForm::ShowCurrentSettings(const OPTIMIZATION_DATA& data) {
  SIniFileClass settings(ProgramFolder + "Velmora.ini");
  // The offered sizes come from Velmora.ini on each call, so the combo is emptied and refilled
  // each time.
  const GapParser sizes = settings.GetValueList("ContigFileAllocSize");
  ContigFileAllocSizeComboBox->clear();
  for (const std::string& size : sizes.Tokens) ContigFileAllocSizeComboBox->addItem(ToQt(size));
  ContigFileAllocSizeComboBox->setCurrentIndex(0);
  ContigFileAllocSizeComboBox->setEnabled(ContigFileAllocSizeCheckBox->isChecked());

  // VALUE_NOT_SET means no size is set: the box is unchecked and the combo is disabled, whatever
  // the line above set.
  const bool sizeSet = data.ContigFileAllocSize != VALUE_NOT_SET;
  ContigFileAllocSizeCheckBox->setChecked(sizeSet);
  ContigFileAllocSizeComboBox->setEnabled(sizeSet);
  if (sizeSet) {
    // Entries are parsed in order up to the first match, and a bad entry among them throws. If no
    // entry matches, index 0 chosen above stays selected.
    for (int i = 0; i < ContigFileAllocSizeComboBox->count(); ++i) {
      if (ClusterSize(FromQt(ContigFileAllocSizeComboBox->itemText(i))) == data.ContigFileAllocSize) {
        ContigFileAllocSizeComboBox->setCurrentIndex(i);
        break;
      }
    }
  }
  // Checked when (field == 1) differs from Inverted. For example, a field of 1 on an inverted row
  // gives an unchecked box, and a field of 0 gives a checked one; any value other than 1 counts as
  // 0.
  for (const FlagRow& row : FlagRows) (this->*row.Box)->setChecked((data.*row.Field == 1) != row.Inverted);
  for (const OverrideRow& row : OverrideRows) {
    const DWORD value = data.*row.Field;
    QCheckBox* box = this->*row.Box;
    TCSpinEdit* edit = this->*row.Edit;
    box->setChecked(value != VALUE_NOT_SET);
    edit->setEnabled(value != VALUE_NOT_SET);
    // An unset field leaves the edit's previous value in place; only its box and its enabled state
    // change.
    if (value != VALUE_NOT_SET) edit->SetValue(static_cast<int>(value / row.Unit));
  }
  // The start-menu delay has no override box, so it is always written to its edit.
  StartMenuDelay_DELAYCSpinEdit->SetValue(static_cast<int>(data.MenuShowDelay));
  for (const TextRow& row : TextRows) (this->*row.Edit)->setText(ToQt(TextOf(data.*row.Field)));
  // LegalNotice of 1 checks the box and enables both text edits; any other value leaves them
  // unchecked and disabled.
  HiGroupCheckBox->setChecked(data.LegalNotice == 1);
  HiGroupEdit->setEnabled(data.LegalNotice == 1);
  TextHiGroupEdit->setEnabled(data.LegalNotice == 1);

  FillHistoryList();
  // Runs after every edit has its new text, so a rejected entry later reverts to what this call
  // showed.
  RememberLastValidTexts();
}

void TMainWindowForm::RememberLastValidTexts() {
  // Covers the six edits that have a member of LastValidTexts; the start-menu and synchronization
  // edits keep theirs in this file's globals.
  LastValidTexts.ApplicationTimeOut = ApplicationTimeOutValue_TIMEOUTCSpinEdit->Text();
  LastValidTexts.ServiceTimeOut = ServiceTimeOutValue_TIMEOUTCSpinEdit->Text();
  LastValidTexts.HungApplicationTimeOut = HungApplicationTimeOutValue_TIMEOUTCSpinEdit->Text();
  LastValidTexts.VUnitSize = VUnitSizeCSpinEdit->Text();
  LastValidTexts.VDefaultTimetoLiveSetting = VDefaultTimetoLiveSettingCSpinEdit->Text();
  LastValidTexts.VTCPIPWindowSize = VTCPIPWindowSizeCSpinEdit->Text();
}

// A setting shown with the text its edit already has raises no change event,
// so every edit remembers the text it shows from the start: help on an edit
// sets it back to that text, never to an empty or an earlier window's one.
void TMainWindowForm::RememberSpinTexts() {
  // The two edits without a member of LastValidTexts are remembered here, then the six others.
  LastValidStartMenuDelay = StartMenuDelay_DELAYCSpinEdit->Text();
  LastValidSynchronizationTime = SynchronizationTimeCSpinEdit->Text();
  RememberLastValidTexts();
}

// The inverse of ShowCurrentSettings(data), driven by the same row tables. Every field it returns
// comes from a control, not from the system.
OPTIMIZATION_DATA TMainWindowForm::SettingsFromControls() {
  OPTIMIZATION_DATA data;
  // ClusterSize may throw on the combo's text, with the same messages as when the list is shown.
  data.ContigFileAllocSize = ContigFileAllocSizeCheckBox->isChecked()
                                 ? ClusterSize(FromQt(ContigFileAllocSizeComboBox->currentText()))
                                 : VALUE_NOT_SET;
  // For example, an inverted row whose box is unchecked writes 1, and a plain row whose box is
  // unchecked writes 0.
  for (const FlagRow& row : FlagRows) data.*row.Field = (this->*row.Box)->isChecked() != row.Inverted ? 1 : 0;
  // A checked box writes the edit's value times Unit: 3 hours in the synchronization edit becomes
  // 10800.
  for (const OverrideRow& row : OverrideRows)
    data.*row.Field =
        (this->*row.Box)->isChecked() ? static_cast<DWORD>((this->*row.Edit)->Value()) * row.Unit : VALUE_NOT_SET;
  data.MenuShowDelay = static_cast<DWORD>(StartMenuDelay_DELAYCSpinEdit->Value());
  for (const TextRow& row : TextRows) data.*row.Field = FromQt((this->*row.Edit)->text());
  data.LegalNotice = HiGroupCheckBox->isChecked() ? 1 : 0;
  return data;
}

// The rows shown stay when each would be made again as it is (the same
// snapshot's time, in the same time zone), so that after an Apply only the
// new snapshot's row is made; otherwise every row is made anew. New rows are made
// whole apart from the list and inserted in one call, since a row made in the
// list tells the view of each of its texts. Either way the list ends as a
// refill from nothing leaves it: no row selected or current.
void TMainWindowForm::FillHistoryList() {
  // The action texts are taken in the current language, so a switch of language makes rows that no
  // longer match, and every row is made again.
  const QString applied = ToQt(UiText(UiKey::TypeAction1Str));
  const QString restored = ToQt(UiText(UiKey::TypeAction2Str));
  const std::string zone = LocalZone();
  const size_t shown = static_cast<size_t>(HistoryListView->topLevelItemCount());
  // More rows shown than events can never be kept.
  bool keep = shown <= HistoryEvents.size();
  const QTreeWidgetItem* rows = HistoryListView->invisibleRootItem();
  // Stops at the first shown row that differs. For example, with 3 rows shown and 4 events all
  // matching, first is 3 and only the fourth row is made; a mismatch in row 2 makes first 0, and
  // all 4 are made.
  for (size_t i = 0; keep && i < shown; ++i) {
    const HISTORY_EVENT& event = HistoryEvents[i];
    const QTreeWidgetItem* item = rows->child(static_cast<int>(i));
    // The type is tested before the cast, so only rows made as HistoryRow are asked what they
    // show; row numbers start at 1.
    keep = item->type() == HistoryRow::kType &&
           static_cast<const HistoryRow*>(item)->Shows(i + 1, event.Time, zone, event.Kind != 0 ? applied : restored);
  }
  const size_t first = keep ? shown : 0;
  std::vector<std::unique_ptr<QTreeWidgetItem>> made;
  // Never negative: keep holds only when shown is at most HistoryEvents.size(), and otherwise
  // first is 0.
  made.reserve(HistoryEvents.size() - first);
  for (size_t i = first; i < HistoryEvents.size(); ++i) {
    const HISTORY_EVENT& event = HistoryEvents[i];
    made.push_back(std::make_unique<HistoryRow>(i + 1, event.Time, zone, event.Kind != 0 ? applied : restored));
  }
  QList<QTreeWidgetItem*> added;
  added.reserve(static_cast<qsizetype>(made.size()));
  // Ownership leaves the unique pointers only after every row is made, so a row whose construction
  // throws leaves the earlier rows freed. The list takes them over at addTopLevelItems.
  for (std::unique_ptr<QTreeWidgetItem>& row : made) added.append(row.release());
  if (keep) {
    // What emptying the list does besides deleting its rows.
    HistoryListView->selectionModel()->clear();
    HistoryListView->reset();
  } else {
    // Deletes every row shown before the new rows are added.
    HistoryListView->clear();
  }
  HistoryListView->addTopLevelItems(added);
  // Delete is offered only while there is at least one history event.
  DelSpeedButton->setEnabled(!HistoryEvents.empty());
}

void TMainWindowForm::ContigFileAllocSizeCheckBoxClick(QObject*) {
  // Each box click enables its control exactly as ShowCurrentSettings does for a setting that is
  // set.
  ContigFileAllocSizeComboBox->setEnabled(ContigFileAllocSizeCheckBox->isChecked());
}

void TMainWindowForm::SynchronizationTimeCheckBoxClick(QObject*) {
  SynchronizationTimeCSpinEdit->setEnabled(SynchronizationTimeCheckBox->isChecked());
}

void TMainWindowForm::EUnitSizeCheckBoxClick(QObject*) {
  VUnitSizeCSpinEdit->setEnabled(EUnitSizeCheckBox->isChecked());
}

void TMainWindowForm::VDefaultTimetoLiveSettingCheckBoxClick(QObject*) {
  VDefaultTimetoLiveSettingCSpinEdit->setEnabled(VDefaultTimetoLiveSettingCheckBox->isChecked());
}

void TMainWindowForm::ETCPIPWindowSizeCheckBoxClick(QObject*) {
  VTCPIPWindowSizeCSpinEdit->setEnabled(ETCPIPWindowSizeCheckBox->isChecked());
}

void TMainWindowForm::ServiceTimeOutValue_TIMEOUTCheckBoxClick(QObject*) {
  ServiceTimeOutValue_TIMEOUTCSpinEdit->setEnabled(ServiceTimeOutValue_TIMEOUTCheckBox->isChecked());
}

void TMainWindowForm::ApplicationTimeOutValue_TIMEOUTCheckBoxClick(QObject*) {
  ApplicationTimeOutValue_TIMEOUTCSpinEdit->setEnabled(ApplicationTimeOutValue_TIMEOUTCheckBox->isChecked());
}

void TMainWindowForm::HungApplicationTimeOutValue_TIMEOUTCheckBoxClick(QObject*) {
  HungApplicationTimeOutValue_TIMEOUTCSpinEdit->setEnabled(HungApplicationTimeOutValue_TIMEOUTCheckBox->isChecked());
}

void TMainWindowForm::HiGroupCheckBoxClick(QObject*) {
  // The legal-notice box governs two edits, the caption and the text.
  HiGroupEdit->setEnabled(HiGroupCheckBox->isChecked());
  TextHiGroupEdit->setEnabled(HiGroupCheckBox->isChecked());
}

void TMainWindowForm::CheckSpinEdit(TCSpinEdit* edit, std::string& remembered, int topic) {
  // In help mode the change that brought the call here is undone: the edit gets back its
  // remembered text, the mode ends and the edit's topic is shown.
  if (HelpMode) {
    EndHelpMode();
    edit->SetText(remembered);
    ShowHelpTopic(topic);
    return;
  }
  const std::string text = edit->Text();
  // A numeric text becomes the one to return to; any other text is replaced by the last numeric
  // one.
  if (IsNumeric(text.c_str())) {
    remembered = text;
  } else {
    edit->SetText(remembered);
    // 0xFFFFFFFF asks MessageBeep for the simple beep.
    MessageBeep(0xFFFFFFFF);
  }
}

void TMainWindowForm::StartMenuDelay_DELAYCSpinEditChange(QObject*) {
  // TopicOf looks up this handler's own row at compile time (topic 22 here); a change handler
  // without a row in the table would not compile.
  CheckSpinEdit(StartMenuDelay_DELAYCSpinEdit, LastValidStartMenuDelay,
                TopicOf(&TMainWindowForm::StartMenuDelay_DELAYCSpinEditChange));
}

void TMainWindowForm::SynchronizationTimeCSpinEditChange(QObject*) {
  CheckSpinEdit(SynchronizationTimeCSpinEdit, LastValidSynchronizationTime,
                TopicOf(&TMainWindowForm::SynchronizationTimeCSpinEditChange));
}

void TMainWindowForm::VUnitSizeCSpinEditChange(QObject*) {
  CheckSpinEdit(VUnitSizeCSpinEdit, LastValidTexts.VUnitSize, TopicOf(&TMainWindowForm::VUnitSizeCSpinEditChange));
}

void TMainWindowForm::VDefaultTimetoLiveSettingCSpinEditChange(QObject*) {
  CheckSpinEdit(VDefaultTimetoLiveSettingCSpinEdit, LastValidTexts.VDefaultTimetoLiveSetting,
                TopicOf(&TMainWindowForm::VDefaultTimetoLiveSettingCSpinEditChange));
}

void TMainWindowForm::VTCPIPWindowSizeCSpinEditChange(QObject*) {
  CheckSpinEdit(VTCPIPWindowSizeCSpinEdit, LastValidTexts.VTCPIPWindowSize,
                TopicOf(&TMainWindowForm::VTCPIPWindowSizeCSpinEditChange));
}

void TMainWindowForm::ServiceTimeOutValue_TIMEOUTCSpinEditChange(QObject*) {
  CheckSpinEdit(ServiceTimeOutValue_TIMEOUTCSpinEdit, LastValidTexts.ServiceTimeOut,
                TopicOf(&TMainWindowForm::ServiceTimeOutValue_TIMEOUTCSpinEditChange));
}

void TMainWindowForm::ApplicationTimeOutValue_TIMEOUTCSpinEditChange(QObject*) {
  CheckSpinEdit(ApplicationTimeOutValue_TIMEOUTCSpinEdit, LastValidTexts.ApplicationTimeOut,
                TopicOf(&TMainWindowForm::ApplicationTimeOutValue_TIMEOUTCSpinEditChange));
}

void TMainWindowForm::HungApplicationTimeOutValue_TIMEOUTCSpinEditChange(QObject*) {
  CheckSpinEdit(HungApplicationTimeOutValue_TIMEOUTCSpinEdit, LastValidTexts.HungApplicationTimeOut,
                TopicOf(&TMainWindowForm::HungApplicationTimeOutValue_TIMEOUTCSpinEditChange));
}

void TMainWindowForm::ContigFileAllocSizeComboBoxEnter(QObject*) {
  // Outside help mode, entering the combo does nothing.
  if (!HelpMode) return;
  EndHelpMode();
  // The focus moves to the group box, so the combo does not keep it after help is shown.
  ContigFileAllocSizeGroupBox->setFocus();
  // A click that brought the focus goes on to open the list; it is closed
  // again once that click is done.
  QMetaObject::invokeMethod(ContigFileAllocSizeComboBox, &QComboBox::hidePopup, Qt::QueuedConnection);
  ShowHelpTopic(TopicOf(&TMainWindowForm::ContigFileAllocSizeComboBoxEnter));
}

// Bound to no event: the override box's mouse-down comes here, with its topic.
void TMainWindowForm::ContigFileAllocSizeComboBoxClick(QObject*) {
  if (!HelpMode) return;
  EndHelpMode();
  // Uses the mouse-down handler's topic, since this handler has no row of its own and TopicOf
  // would not compile for it.
  ShowHelpTopic(TopicOf(&TMainWindowForm::ContigFileAllocSizeCheckBoxMouseDown));
}

void TMainWindowForm::ContigFileAllocSizeGroupBoxMouseMove(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  // Only in help mode, and only the focus moves.
  if (HelpMode) ContigFileAllocSizeGroupBox->setFocus();
}

void TMainWindowForm::ContigFileAllocSizeCheckBoxMouseDown(QObject* Sender, Qt::MouseButton, Qt::KeyboardModifiers, int,
                                                           int) {
  // Outside help mode the forwarded call returns at once, so a mouse-down on the box then does
  // nothing here. In help mode it ends the mode and shows the box's topic.
  ContigFileAllocSizeComboBoxClick(Sender);
}
