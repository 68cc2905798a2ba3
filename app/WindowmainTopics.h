// The help topic of every control of the main window that takes part in the
// context-help mode, in one table: each row wires an event of a control to
// its handler, and each handler takes its topic from its rows.
#pragma once

#include "Windowmain.h"

#include <variant>

// What a row wires: a mouse button going down on the control; a click (a
// button's own, else a left press and release over the control); a change of
// a spin edit's text; the focus arriving in the control.
enum class HelpEvent { MouseDown, Click, Change, Enter };

struct HelpTopicRow {
  using Notify = void (TMainWindowForm::*)(QObject* Sender);
  using Mouse = void (TMainWindowForm::*)(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                                          int Y);

  const char* Control;  // the control's name on the form
  HelpEvent Event;
  std::variant<Notify, Mouse> Handler;  // Mouse for a mouse-down, else Notify
  int Topic;                            // -1: the help book's last entry
};

// A tree node's topic is its absolute index plus this.
inline constexpr int FirstNodeTopic = 3;

namespace topics {

using enum HelpEvent;
using F = TMainWindowForm;

inline constexpr HelpTopicRow Rows[] = {
    {"InfoStaticText", MouseDown, &F::InfoStaticTextMouseDown, -1},
    {"Image1", MouseDown, &F::InfoStaticTextMouseDown, -1},
    // Apply and Reset: shown on mouse-down, their click only ends the mode.
    {"SpeedButton1", MouseDown, &F::SpeedButton1MouseDown, 1},
    {"CancelSpeedButton", MouseDown, &F::CancelSpeedButtonMouseDown, 2},
    {"NonCashCheckBox", MouseDown, &F::NonCashCheckBoxMouseDown, 12},
    {"NonWriteDriveCheckBox", MouseDown, &F::NonWriteDriveCheckBoxMouseDown, 13},
    {"NonUpdateDataCheckBox", MouseDown, &F::NonUpdateDataCheckBoxMouseDown, 14},
    {"AutomaticDellDllCheckBox", MouseDown, &F::AutomaticDellDllCheckBoxMouseDown, 15},
    {"KerrnelResidentCheckBox", MouseDown, &F::KerrnelResidentCheckBoxMouseDown, 16},
    {"OptimizeDiskCacheSizeCheckBox", MouseDown, &F::OptimizeDiskCacheSizeCheckBoxMouseDown, 17},
    {"EnableLargeSystemCacheCheckBox", MouseDown, &F::EnableLargeSystemCacheCheckBoxMouseDown, 18},
    {"SpeedCDRomCheckBox", MouseDown, &F::SpeedCDRomCheckBoxMouseDown, 19},
    {"DisabelPerCheckBox", MouseDown, &F::DisabelPerCheckBoxMouseDown, 20},
    {"NonAnimateCheckBox", MouseDown, &F::NonAnimateCheckBoxMouseDown, 21},
    {"StartMenuDelay_DELAYCSpinEdit", MouseDown, &F::StartMenuDelay_DELAYCSpinEditMouseDown, 22},
    {"StartMenuDelay_DELAYCSpinEdit", Change, &F::StartMenuDelay_DELAYCSpinEditChange, 22},
    {"StartMenuDelay_DELAYGroupBox", Click, &F::StartMenuDelay_DELAYCSpinEditChange, 22},
    {"StartMenuDelay_DELAYStaticText", Click, &F::StartMenuDelay_DELAYCSpinEditChange, 22},
    {"StartMenuDelay_DELAYMSStaticText", Click, &F::StartMenuDelay_DELAYCSpinEditChange, 22},
    {"ContigFileAllocSizeCheckBox", MouseDown, &F::ContigFileAllocSizeCheckBoxMouseDown, 23},
    {"ContigFileAllocSizeComboBox", Enter, &F::ContigFileAllocSizeComboBoxEnter, 23},
    {"ContigFileAllocSizeGroupBox", Click, &F::ContigFileAllocSizeComboBoxEnter, 23},
    {"ByteStaticText", Click, &F::ContigFileAllocSizeComboBoxEnter, 23},
    {"EnableDVDCheckBox", MouseDown, &F::EnableDVDCheckBoxMouseDown, 24},
    {"CDAutoplay_paramCheckBox", MouseDown, &F::CDAutoplay_paramCheckBoxMouseDown, 25},
    {"SynchronizationTimeCheckBox", MouseDown, &F::SynchronizationTimeCheckBoxMouseDown, 26},
    {"SynchronizationTimeGroupBox", MouseDown, &F::SynchronizationTimeCSpinEditMouseDown, 26},
    {"SynchronizationTimeCSpinEdit", MouseDown, &F::SynchronizationTimeCSpinEditMouseDown, 26},
    {"SynchronizationTimeStaticText", MouseDown, &F::SynchronizationTimeCSpinEditMouseDown, 26},
    {"SynchronizationTimeCSpinEdit", Change, &F::SynchronizationTimeCSpinEditChange, 26},
    {"HiGroupBox", MouseDown, &F::HiGroupEditMouseDown, 27},
    {"HiGroupCheckBox", MouseDown, &F::HiGroupEditMouseDown, 27},
    {"HiGroupStaticText", MouseDown, &F::HiGroupEditMouseDown, 27},
    {"HiGroupEdit", MouseDown, &F::HiGroupEditMouseDown, 27},
    {"TextHiGroupStaticText", MouseDown, &F::HiGroupEditMouseDown, 27},
    {"TextHiGroupEdit", MouseDown, &F::HiGroupEditMouseDown, 27},
    {"InfoUserGroupBox", MouseDown, &F::UserEditMouseDown, 28},
    {"Panel16", MouseDown, &F::UserEditMouseDown, 28},
    {"UserStaticText", MouseDown, &F::UserEditMouseDown, 28},
    {"UserEdit", MouseDown, &F::UserEditMouseDown, 28},
    {"FirmaStaticText", MouseDown, &F::UserEditMouseDown, 28},
    {"FirmaEdit", MouseDown, &F::UserEditMouseDown, 28},
    {"SeparateProcessCheckBox", MouseDown, &F::SeparateProcessCheckBoxMouseDown, 29},
    {"AutomaticallyRestartExplorerwhenCrashesCheckBox", MouseDown,
     &F::AutomaticallyRestartExplorerwhenCrashesCheckBoxMouseDown, 30},
    {"EnableClearPageFileatShutdownCheckBox", MouseDown, &F::EnableClearPageFileatShutdownCheckBoxMouseDown, 31},
    {"DefaultSeparateVDMCheckBox", MouseDown, &F::DefaultSeparateVDMCheckBoxMouseDown, 32},
    {"AutoCloseHungApplications_paramCheckBox", MouseDown, &F::AutoCloseHungApplications_paramCheckBoxMouseDown, 33},
    {"WindowsXPTracking_paramCheckBox", MouseDown, &F::WindowsXPTracking_paramCheckBoxMouseDown, 34},
    {"ServiceTimeOutValue_TIMEOUTGroupBox", MouseDown, &F::ServiceTimeOutValue_TIMEOUTGroupBoxMouseDown, 35},
    {"ServiceTimeOutValue_TIMEOUTCheckBox", MouseDown, &F::ServiceTimeOutValue_TIMEOUTGroupBoxMouseDown, 35},
    {"ServiceTimeOutValue_TIMEOUTCSpinEdit", MouseDown, &F::ServiceTimeOutValue_TIMEOUTGroupBoxMouseDown, 35},
    {"ServiceTimeOutValue_TIMEOUTStaticText", MouseDown, &F::ServiceTimeOutValue_TIMEOUTGroupBoxMouseDown, 35},
    {"ServiceTimeOutValue_TIMEOUTCSpinEdit", Change, &F::ServiceTimeOutValue_TIMEOUTCSpinEditChange, 35},
    {"ApplicationTimeOutValue_TIMEOUTGroupBox", MouseDown, &F::ApplicationTimeOutValue_TIMEOUTGroupBoxMouseDown, 36},
    {"ApplicationTimeOutValue_TIMEOUTCheckBox", MouseDown, &F::ApplicationTimeOutValue_TIMEOUTGroupBoxMouseDown, 36},
    {"ApplicationTimeOutValue_TIMEOUTCSpinEdit", MouseDown, &F::ApplicationTimeOutValue_TIMEOUTGroupBoxMouseDown, 36},
    {"ApplicationTimeOutValue_TIMEOUTStaticText", MouseDown, &F::ApplicationTimeOutValue_TIMEOUTGroupBoxMouseDown, 36},
    {"ApplicationTimeOutValue_TIMEOUTCSpinEdit", Change, &F::ApplicationTimeOutValue_TIMEOUTCSpinEditChange, 36},
    {"HungApplicationTimeOutValue_TIMEOUTGroupBox", MouseDown, &F::HungApplicationTimeOutValue_TIMEOUTGroupBoxMouseDown,
     37},
    {"HungApplicationTimeOutValue_TIMEOUTCheckBox", MouseDown, &F::HungApplicationTimeOutValue_TIMEOUTGroupBoxMouseDown,
     37},
    {"HungApplicationTimeOutValue_TIMEOUTCSpinEdit", MouseDown,
     &F::HungApplicationTimeOutValue_TIMEOUTGroupBoxMouseDown, 37},
    {"HungApplicationTimeOutValue_TIMEOUTStaticText", MouseDown,
     &F::HungApplicationTimeOutValue_TIMEOUTGroupBoxMouseDown, 37},
    {"HungApplicationTimeOutValue_TIMEOUTCSpinEdit", Change, &F::HungApplicationTimeOutValue_TIMEOUTCSpinEditChange,
     37},
    // Shown on mouse-down, its click only ends the mode.
    {"SFCSpeedButton", MouseDown, &F::SFCSpeedButtonMouseDown, 38},
    {"MSCONFIGSpeedButton", Click, &F::MSCONFIGSpeedButtonClick, 39},
    {"DefragmentSpeedButton", Click, &F::DefragmentSpeedButtonClick, 40},
    {"NtBackupSpeedButton", Click, &F::NtBackupSpeedButtonClick, 41},
    {"RegeditSpeedButton", Click, &F::RegeditSpeedButtonClick, 42},
    {"DevmenedgerSpeedButton", Click, &F::DevmenedgerSpeedButtonClick, 43},
    {"DiskSpeedButton", Click, &F::DiskSpeedButtonClick, 44},
    {"DRXDSpeedButton", Click, &F::DRXDSpeedButtonClick, 45},
    {"UserMSpeedButton", Click, &F::UserMSpeedButtonClick, 46},
    {"WindowsUpdateSpeedButton", Click, &F::WindowsUpdateSpeedButtonClick, 47},
    {"SevicesGrpeditSpeedButton", Click, &F::SevicesGrpeditSpeedButtonClick, 48},
    {"GpeditSpeedButton", Click, &F::GpeditSpeedButtonClick, 49},
    {"NameSpacPrintCheckBox", MouseDown, &F::NameSpacPrintCheckBoxMouseDown, 50},
    {"NameSpacWorkCheckBox", MouseDown, &F::NameSpacWorkCheckBoxMouseDown, 51},
    {"EnableMTUAutoDiscoveryCheckBox", MouseDown, &F::EnableMTUAutoDiscoveryCheckBoxMouseDown, 52},
    {"EnableSelectiveAcknowledgementSupportCheckBox", MouseDown,
     &F::EnableSelectiveAcknowledgementSupportCheckBoxMouseDown, 53},
    {"EnableLargeTCPWindowSupportCheckBox", MouseDown, &F::EnableLargeTCPWindowSupportCheckBoxMouseDown, 54},
    {"ChangeMaximumTransmissionUnitSizeGroupBox", MouseDown, &F::ChangeMaximumTransmissionUnitSizeGroupBoxMouseDown,
     55},
    {"EUnitSizeCheckBox", MouseDown, &F::ChangeMaximumTransmissionUnitSizeGroupBoxMouseDown, 55},
    {"VUnitSizeCSpinEdit", MouseDown, &F::ChangeMaximumTransmissionUnitSizeGroupBoxMouseDown, 55},
    {"InetBitStaticText", MouseDown, &F::ChangeMaximumTransmissionUnitSizeGroupBoxMouseDown, 55},
    {"VUnitSizeCSpinEdit", Change, &F::VUnitSizeCSpinEditChange, 55},
    {"ChangetheDefaultTimetoLiveSettingGroupBox", MouseDown, &F::ChangetheDefaultTimetoLiveSettingGroupBoxMouseDown,
     56},
    {"VDefaultTimetoLiveSettingCheckBox", MouseDown, &F::ChangetheDefaultTimetoLiveSettingGroupBoxMouseDown, 56},
    {"VDefaultTimetoLiveSettingCSpinEdit", MouseDown, &F::ChangetheDefaultTimetoLiveSettingGroupBoxMouseDown, 56},
    {"InetSecStaticText", MouseDown, &F::ChangetheDefaultTimetoLiveSettingGroupBoxMouseDown, 56},
    {"VDefaultTimetoLiveSettingCSpinEdit", Change, &F::VDefaultTimetoLiveSettingCSpinEditChange, 56},
    {"ChangetheWindowsTCPIPWindowSizeGroupBox", MouseDown, &F::ChangetheWindowsTCPIPWindowSizeGroupBoxMouseDown, 57},
    {"ETCPIPWindowSizeCheckBox", MouseDown, &F::ChangetheWindowsTCPIPWindowSizeGroupBoxMouseDown, 57},
    {"VTCPIPWindowSizeCSpinEdit", MouseDown, &F::ChangetheWindowsTCPIPWindowSizeGroupBoxMouseDown, 57},
    {"InetTCPBitStaticText", MouseDown, &F::ChangetheWindowsTCPIPWindowSizeGroupBoxMouseDown, 57},
    {"VTCPIPWindowSizeCSpinEdit", Change, &F::VTCPIPWindowSizeCSpinEditChange, 57},
    {"HistoryListView", MouseDown, &F::HistoryListViewMouseDown, 58},
    {"restoreSpeedButton", Click, &F::restoreSpeedButtonClick, 59},
    {"DelSpeedButton", Click, &F::DelSpeedButtonClick, 60},
    {"DisableHideSpeedButton", Click, &F::DisableHideSpeedButtonClick, 61},
};

// Whether two handlers are one. A build that keeps null-pointer checks, as
// -fsanitize=null does, has GCC not assume that a function's address is
// non-null, so at compile time it cannot fold a comparison of two different
// functions' addresses, only that of a function with itself: a comparison
// that does not fold is one of two different handlers.
template <class Handler>
consteval bool SameHandler(Handler one, Handler other) {
  return __builtin_constant_p(one == other) && one == other;
}

// The rows' handlers by alternative and std::get: std::variant's == compares
// with a plain ==, and std::get_if tests an address for null, which such a
// build cannot fold either.
consteval bool SameHandler(const HelpTopicRow& one, const HelpTopicRow& other) {
  if (one.Handler.index() != other.Handler.index()) return false;
  if (std::holds_alternative<HelpTopicRow::Mouse>(one.Handler))
    return SameHandler(std::get<HelpTopicRow::Mouse>(one.Handler), std::get<HelpTopicRow::Mouse>(other.Handler));
  return SameHandler(std::get<HelpTopicRow::Notify>(one.Handler), std::get<HelpTopicRow::Notify>(other.Handler));
}

// A mouse-down runs a mouse handler, every other event a notify handler, and
// all rows of one handler give it the same topic.
consteval bool Consistent() {
  for (const HelpTopicRow& row : Rows) {
    if ((row.Event == MouseDown) != std::holds_alternative<HelpTopicRow::Mouse>(row.Handler)) return false;
    for (const HelpTopicRow& other : Rows)
      if (SameHandler(other, row) && other.Topic != row.Topic) return false;
  }
  return true;
}
static_assert(Consistent());

}  // namespace topics

// The topic of a handler of the table; a handler that has no row there does
// not compile.
template <class Handler>
consteval int TopicOf(Handler handler) {
  for (const HelpTopicRow& row : topics::Rows)
    if (std::holds_alternative<Handler>(row.Handler) && topics::SameHandler(std::get<Handler>(row.Handler), handler))
      return row.Topic;
  throw "the handler has no row in the table of help topics";
}
