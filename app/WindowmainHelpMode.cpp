// The main window's context-help mode: its switch, its end, the tree's click
// and the mouse-down handlers that show a control's topic in the help popup.
#include "Windowmain.h"

#include "Fomhelp.h"
#include "WindowmainTree.h"

#include <framework/Cursor.h>

void TMainWindowForm::ShowHelpTopic(int topic) { FormHelp->ShowTopic(static_cast<unsigned>(topic), 0, 0); }

void TMainWindowForm::EndHelpMode() {
  Screen->SetCursor(crDefault);
  HelpMode = false;
}

void TMainWindowForm::HelpTopicMouseDown(int topic) {
  if (!HelpMode) return;
  EndHelpMode();
  ShowHelpTopic(topic);
}

void TMainWindowForm::SpeedButton2Click(QObject*) {
  if (HelpMode) {
    EndHelpMode();
  } else {
    HelpMode = true;
    Screen->SetCursor(crHelp);
  }
}

void TMainWindowForm::MuneTreeViewClick(QObject*) {
  if (!HelpMode) return;
  int node = HelpNodeIndex;
  if (node == -1) node = AbsoluteIndex(MuneTreeView, MuneTreeView->currentItem());
  if (node >= 0 && node < PageCount) ShowHelpTopic(node + 3);
  EndHelpMode();
  HelpNodeIndex = -1;
}

// The three action buttons show their topic on mouse-down and leave the mode
// on for their click, which then only ends it.
void TMainWindowForm::SpeedButton1MouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  if (HelpMode) ShowHelpTopic(1);
}

void TMainWindowForm::CancelSpeedButtonMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  if (HelpMode) ShowHelpTopic(2);
}

void TMainWindowForm::SFCSpeedButtonMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  if (HelpMode) ShowHelpTopic(38);
}

void TMainWindowForm::InfoStaticTextMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(-1);
}

void TMainWindowForm::NonCashCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(12);
}

void TMainWindowForm::NonWriteDriveCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(13);
}

void TMainWindowForm::NonUpdateDataCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(14);
}

void TMainWindowForm::AutomaticDellDllCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(15);
}

void TMainWindowForm::KerrnelResidentCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(16);
}

void TMainWindowForm::OptimizeDiskCacheSizeCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int,
                                                             int) {
  HelpTopicMouseDown(17);
}

void TMainWindowForm::EnableLargeSystemCacheCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int,
                                                              int) {
  HelpTopicMouseDown(18);
}

void TMainWindowForm::SpeedCDRomCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(19);
}

void TMainWindowForm::DisabelPerCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(20);
}

void TMainWindowForm::NonAnimateCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(21);
}

void TMainWindowForm::StartMenuDelay_DELAYCSpinEditMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int,
                                                             int) {
  HelpTopicMouseDown(22);
}

void TMainWindowForm::EnableDVDCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(24);
}

void TMainWindowForm::CDAutoplay_paramCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(25);
}

void TMainWindowForm::SynchronizationTimeCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(26);
}

void TMainWindowForm::SynchronizationTimeCSpinEditMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int,
                                                            int) {
  HelpTopicMouseDown(26);
}

void TMainWindowForm::HiGroupEditMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(27);
}

void TMainWindowForm::UserEditMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(28);
}

void TMainWindowForm::SeparateProcessCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(29);
}

void TMainWindowForm::AutomaticallyRestartExplorerwhenCrashesCheckBoxMouseDown(QObject*, Qt::MouseButton,
                                                                               Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(30);
}

void TMainWindowForm::EnableClearPageFileatShutdownCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers,
                                                                     int, int) {
  HelpTopicMouseDown(31);
}

void TMainWindowForm::DefaultSeparateVDMCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(32);
}

void TMainWindowForm::AutoCloseHungApplications_paramCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers,
                                                                       int, int) {
  HelpTopicMouseDown(33);
}

void TMainWindowForm::WindowsXPTracking_paramCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int,
                                                               int) {
  HelpTopicMouseDown(34);
}

void TMainWindowForm::ServiceTimeOutValue_TIMEOUTGroupBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers,
                                                                   int, int) {
  HelpTopicMouseDown(35);
}

void TMainWindowForm::ApplicationTimeOutValue_TIMEOUTGroupBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers,
                                                                       int, int) {
  HelpTopicMouseDown(36);
}

void TMainWindowForm::HungApplicationTimeOutValue_TIMEOUTGroupBoxMouseDown(QObject*, Qt::MouseButton,
                                                                           Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(37);
}

void TMainWindowForm::NameSpacPrintCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(50);
}

void TMainWindowForm::NameSpacWorkCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(51);
}

void TMainWindowForm::EnableMTUAutoDiscoveryCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int,
                                                              int) {
  HelpTopicMouseDown(52);
}

void TMainWindowForm::EnableSelectiveAcknowledgementSupportCheckBoxMouseDown(QObject*, Qt::MouseButton,
                                                                             Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(53);
}

void TMainWindowForm::EnableLargeTCPWindowSupportCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers,
                                                                   int, int) {
  HelpTopicMouseDown(54);
}

void TMainWindowForm::ChangeMaximumTransmissionUnitSizeGroupBoxMouseDown(QObject*, Qt::MouseButton,
                                                                         Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(55);
}

void TMainWindowForm::ChangetheDefaultTimetoLiveSettingGroupBoxMouseDown(QObject*, Qt::MouseButton,
                                                                         Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(56);
}

void TMainWindowForm::ChangetheWindowsTCPIPWindowSizeGroupBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers,
                                                                       int, int) {
  HelpTopicMouseDown(57);
}

void TMainWindowForm::HistoryListViewMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(58);
}
