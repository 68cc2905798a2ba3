// The main window's context-help mode: its switch, its end, the tree's click
// and the mouse-down handlers that show a control's topic in the help popup.
#include "Windowmain.h"

#include "Fomhelp.h"
#include "WindowmainTopics.h"
#include "WindowmainTree.h"

#include <framework/Cursor.h>

// Every help topic this window shows passes through here. The int is converted to unsigned for
// ShowTopic, so a negative value would wrap to a large number; MuneTreeViewClick checks its node
// range before it gets here.
void TMainWindowForm::ShowHelpTopic(int topic) { FormHelp->ShowTopic(static_cast<unsigned>(topic), 0, 0); }

// Undoes both things SpeedButton2Click set: the help cursor and the flag. Each handler that acts
// in help mode calls this, so one press or click answers one help question and the next one is
// handled as usual.
void TMainWindowForm::EndHelpMode() {
  Screen->SetCursor(crDefault);
  HelpMode = false;
}

// Shared by the controls whose press alone answers the help question. Outside help mode it returns
// at once, so normal presses are untouched. Inside help mode, the mode ends before the topic is
// shown, which leaves HelpMode false for any click that follows the same press.
void TMainWindowForm::HelpTopicMouseDown(int topic) {
  if (!HelpMode) return;
  EndHelpMode();
  ShowHelpTopic(topic);
}

// The help button toggles the mode. A second press while it is on leaves the mode without showing
// a topic, through the same EndHelpMode every other handler uses.
void TMainWindowForm::SpeedButton2Click(QObject*) {
  if (HelpMode) {
    EndHelpMode();
  } else {
    HelpMode = true;
    // The help cursor stays until EndHelpMode sets crDefault again; it is how the mode shows on
    // screen between presses.
    Screen->SetCursor(crHelp);
  }
}

// The tree has no mouse-down handler here, so its topic comes with the click. Nodes map to topics
// by position: node 3 shows topic FirstNodeTopic + 3.
void TMainWindowForm::MuneTreeViewClick(QObject*) {
  if (!HelpMode) return;
  // A HelpNodeIndex of -1 means no node was recorded before this click; any other value is used
  // instead of the tree's current item.
  int node = HelpNodeIndex;
  if (node == -1) node = AbsoluteIndex(MuneTreeView, MuneTreeView->currentItem());
  // Only indexes from 0 to PageCount - 1 show a topic. With PageCount 10, node 10 or -1 shows
  // nothing, yet the mode still ends below.
  if (node >= 0 && node < PageCount) ShowHelpTopic(node + FirstNodeTopic);
  EndHelpMode();
  // Reset after every help click, so a recorded index serves one click only and the next one falls
  // back to the current item.
  HelpNodeIndex = -1;
}

// The three action buttons show their topic on mouse-down and leave the mode
// on for their click, which then only ends it.
void TMainWindowForm::SpeedButton1MouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  // If this ended the mode, SpeedButton1Click would then find HelpMode false. It would go on to
  // ask about applying the settings and, after that, about a reboot.
  if (HelpMode) ShowHelpTopic(TopicOf(&TMainWindowForm::SpeedButton1MouseDown));
}

void TMainWindowForm::CancelSpeedButtonMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  // Kept on for the same reason: ending the mode here would let CancelSpeedButtonClick go on to
  // offer putting the controls back to the current settings.
  if (HelpMode) ShowHelpTopic(TopicOf(&TMainWindowForm::CancelSpeedButtonMouseDown));
}

void TMainWindowForm::SFCSpeedButtonMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  // SFCSpeedButtonClick only ends the mode, so this is the one place its topic is shown. The other
  // tool buttons show their topic on click, through RunTool.
  if (HelpMode) ShowHelpTopic(TopicOf(&TMainWindowForm::SFCSpeedButtonMouseDown));
}

void TMainWindowForm::InfoStaticTextMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  // From here on, unlike the three buttons above, each control ends the mode on the press itself
  // through HelpTopicMouseDown.
  HelpTopicMouseDown(TopicOf(&TMainWindowForm::InfoStaticTextMouseDown));
}

void TMainWindowForm::NonCashCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(TopicOf(&TMainWindowForm::NonCashCheckBoxMouseDown));
}

void TMainWindowForm::NonWriteDriveCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(TopicOf(&TMainWindowForm::NonWriteDriveCheckBoxMouseDown));
}

void TMainWindowForm::NonUpdateDataCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(TopicOf(&TMainWindowForm::NonUpdateDataCheckBoxMouseDown));
}

void TMainWindowForm::AutomaticDellDllCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(TopicOf(&TMainWindowForm::AutomaticDellDllCheckBoxMouseDown));
}

void TMainWindowForm::KerrnelResidentCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(TopicOf(&TMainWindowForm::KerrnelResidentCheckBoxMouseDown));
}

void TMainWindowForm::OptimizeDiskCacheSizeCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int,
                                                             int) {
  HelpTopicMouseDown(TopicOf(&TMainWindowForm::OptimizeDiskCacheSizeCheckBoxMouseDown));
}

void TMainWindowForm::EnableLargeSystemCacheCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int,
                                                              int) {
  HelpTopicMouseDown(TopicOf(&TMainWindowForm::EnableLargeSystemCacheCheckBoxMouseDown));
}

void TMainWindowForm::SpeedCDRomCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(TopicOf(&TMainWindowForm::SpeedCDRomCheckBoxMouseDown));
}

void TMainWindowForm::DisabelPerCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(TopicOf(&TMainWindowForm::DisabelPerCheckBoxMouseDown));
}

void TMainWindowForm::NonAnimateCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(TopicOf(&TMainWindowForm::NonAnimateCheckBoxMouseDown));
}

// Spin edits and group boxes take the same path as the check boxes. Each handler looks up its
// topic by its own member pointer through TopicOf.
void TMainWindowForm::StartMenuDelay_DELAYCSpinEditMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int,
                                                             int) {
  HelpTopicMouseDown(TopicOf(&TMainWindowForm::StartMenuDelay_DELAYCSpinEditMouseDown));
}

void TMainWindowForm::EnableDVDCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(TopicOf(&TMainWindowForm::EnableDVDCheckBoxMouseDown));
}

void TMainWindowForm::CDAutoplay_paramCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(TopicOf(&TMainWindowForm::CDAutoplay_paramCheckBoxMouseDown));
}

void TMainWindowForm::SynchronizationTimeCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(TopicOf(&TMainWindowForm::SynchronizationTimeCheckBoxMouseDown));
}

void TMainWindowForm::SynchronizationTimeCSpinEditMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int,
                                                            int) {
  HelpTopicMouseDown(TopicOf(&TMainWindowForm::SynchronizationTimeCSpinEditMouseDown));
}

void TMainWindowForm::HiGroupEditMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(TopicOf(&TMainWindowForm::HiGroupEditMouseDown));
}

void TMainWindowForm::UserEditMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(TopicOf(&TMainWindowForm::UserEditMouseDown));
}

void TMainWindowForm::SeparateProcessCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(TopicOf(&TMainWindowForm::SeparateProcessCheckBoxMouseDown));
}

void TMainWindowForm::AutomaticallyRestartExplorerwhenCrashesCheckBoxMouseDown(QObject*, Qt::MouseButton,
                                                                               Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(TopicOf(&TMainWindowForm::AutomaticallyRestartExplorerwhenCrashesCheckBoxMouseDown));
}

void TMainWindowForm::EnableClearPageFileatShutdownCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers,
                                                                     int, int) {
  HelpTopicMouseDown(TopicOf(&TMainWindowForm::EnableClearPageFileatShutdownCheckBoxMouseDown));
}

void TMainWindowForm::DefaultSeparateVDMCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(TopicOf(&TMainWindowForm::DefaultSeparateVDMCheckBoxMouseDown));
}

void TMainWindowForm::AutoCloseHungApplications_paramCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers,
                                                                       int, int) {
  HelpTopicMouseDown(TopicOf(&TMainWindowForm::AutoCloseHungApplications_paramCheckBoxMouseDown));
}

void TMainWindowForm::WindowsXPTracking_paramCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int,
                                                               int) {
  HelpTopicMouseDown(TopicOf(&TMainWindowForm::WindowsXPTracking_paramCheckBoxMouseDown));
}

void TMainWindowForm::ServiceTimeOutValue_TIMEOUTGroupBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers,
                                                                   int, int) {
  HelpTopicMouseDown(TopicOf(&TMainWindowForm::ServiceTimeOutValue_TIMEOUTGroupBoxMouseDown));
}

void TMainWindowForm::ApplicationTimeOutValue_TIMEOUTGroupBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers,
                                                                       int, int) {
  HelpTopicMouseDown(TopicOf(&TMainWindowForm::ApplicationTimeOutValue_TIMEOUTGroupBoxMouseDown));
}

void TMainWindowForm::HungApplicationTimeOutValue_TIMEOUTGroupBoxMouseDown(QObject*, Qt::MouseButton,
                                                                           Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(TopicOf(&TMainWindowForm::HungApplicationTimeOutValue_TIMEOUTGroupBoxMouseDown));
}

void TMainWindowForm::NameSpacPrintCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(TopicOf(&TMainWindowForm::NameSpacPrintCheckBoxMouseDown));
}

void TMainWindowForm::NameSpacWorkCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(TopicOf(&TMainWindowForm::NameSpacWorkCheckBoxMouseDown));
}

void TMainWindowForm::EnableMTUAutoDiscoveryCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int,
                                                              int) {
  HelpTopicMouseDown(TopicOf(&TMainWindowForm::EnableMTUAutoDiscoveryCheckBoxMouseDown));
}

void TMainWindowForm::EnableSelectiveAcknowledgementSupportCheckBoxMouseDown(QObject*, Qt::MouseButton,
                                                                             Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(TopicOf(&TMainWindowForm::EnableSelectiveAcknowledgementSupportCheckBoxMouseDown));
}

void TMainWindowForm::EnableLargeTCPWindowSupportCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers,
                                                                   int, int) {
  HelpTopicMouseDown(TopicOf(&TMainWindowForm::EnableLargeTCPWindowSupportCheckBoxMouseDown));
}

void TMainWindowForm::ChangeMaximumTransmissionUnitSizeGroupBoxMouseDown(QObject*, Qt::MouseButton,
                                                                         Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(TopicOf(&TMainWindowForm::ChangeMaximumTransmissionUnitSizeGroupBoxMouseDown));
}

void TMainWindowForm::ChangetheDefaultTimetoLiveSettingGroupBoxMouseDown(QObject*, Qt::MouseButton,
                                                                         Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(TopicOf(&TMainWindowForm::ChangetheDefaultTimetoLiveSettingGroupBoxMouseDown));
}

void TMainWindowForm::ChangetheWindowsTCPIPWindowSizeGroupBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers,
                                                                       int, int) {
  HelpTopicMouseDown(TopicOf(&TMainWindowForm::ChangetheWindowsTCPIPWindowSizeGroupBoxMouseDown));
}

// Because the mode ends at the press, the click that follows reaches HistoryListViewClick. That
// handler does not check HelpMode, so it sets the Restore button from the selection as usual.
void TMainWindowForm::HistoryListViewMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(TopicOf(&TMainWindowForm::HistoryListViewMouseDown));
}
