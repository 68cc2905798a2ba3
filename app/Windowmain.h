// The main window: the page tree with the settings pages, Apply, Reset, the
// history, the tool buttons, the context-help mode, the help and language
// menus, and the window's start and end.
//
// Its definitions stand by concern: construction, start, end and the menu
// commands that open other windows in Windowmain.cpp; the settings pages, the
// field table and the history list in WindowmainPages.cpp; Apply, Reset,
// Restore, Delete-all and the tools in WindowmainActions.cpp; the
// context-help mode in WindowmainHelpMode.cpp, with the table of help topics
// in WindowmainTopics.h; the languages and interface texts in
// WindowmainLanguages.cpp.
#pragma once

#include "ui_Windowmain.h"

#include "HistoryEvent.h"

#include <framework/Application.h>
#include <framework/Dialogs.h>

#include <QHash>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct RegistryUnusable;

class BaseHtmlHelp;
class QAction;
class QStyleOptionViewItem;
class QTreeWidgetItem;

// A fault of the main window's own making: its form lacks a control that the
// window's code names, or has it of another kind. Reinstalling the program
// does not mend it, so it is not reported as a damaged installation.
class FormDefect : public Exception {
 public:
  using Exception::Exception;
};

// What becomes of a form that is closed.
enum TCloseAction { caNone, caHide, caFree, caMinimize };

class TMainWindowForm : public QMainWindow, public Ui::TMainWindowForm {
  Q_OBJECT

 public:
  explicit TMainWindowForm(QWidget* owner);
  ~TMainWindowForm() override;

  // Start, showing and end.
  void FormCreate(QObject* Sender);
  void FormShow(QObject* Sender);
  void FormClose(QObject* Sender, TCloseAction& Action);
  void MExitClick(QObject* Sender);

  // The settings pages.
  void ShowCurrentSettings();
  void FillHistoryList();
  OPTIMIZATION_DATA SettingsFromControls();
  void MuneTreeViewChanging(QObject* Sender, QTreeWidgetItem* Node, bool& AllowChange);
  void MuneTreeViewChange(QObject* Sender, QTreeWidgetItem* Node);
  void MuneTreeViewAdvancedCustomDrawItem(QObject* Sender, QTreeWidgetItem* Node, QStyleOptionViewItem& Option);
  void ContigFileAllocSizeCheckBoxClick(QObject* Sender);
  void SynchronizationTimeCheckBoxClick(QObject* Sender);
  void EUnitSizeCheckBoxClick(QObject* Sender);
  void VDefaultTimetoLiveSettingCheckBoxClick(QObject* Sender);
  void ETCPIPWindowSizeCheckBoxClick(QObject* Sender);
  void ServiceTimeOutValue_TIMEOUTCheckBoxClick(QObject* Sender);
  void ApplicationTimeOutValue_TIMEOUTCheckBoxClick(QObject* Sender);
  void HungApplicationTimeOutValue_TIMEOUTCheckBoxClick(QObject* Sender);
  void HiGroupCheckBoxClick(QObject* Sender);
  void StartMenuDelay_DELAYCSpinEditChange(QObject* Sender);
  void SynchronizationTimeCSpinEditChange(QObject* Sender);
  void VUnitSizeCSpinEditChange(QObject* Sender);
  void VDefaultTimetoLiveSettingCSpinEditChange(QObject* Sender);
  void VTCPIPWindowSizeCSpinEditChange(QObject* Sender);
  void ServiceTimeOutValue_TIMEOUTCSpinEditChange(QObject* Sender);
  void ApplicationTimeOutValue_TIMEOUTCSpinEditChange(QObject* Sender);
  void HungApplicationTimeOutValue_TIMEOUTCSpinEditChange(QObject* Sender);
  void ContigFileAllocSizeComboBoxEnter(QObject* Sender);
  void ContigFileAllocSizeComboBoxClick(QObject* Sender);
  void ContigFileAllocSizeGroupBoxMouseMove(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                                            int Y);
  void ContigFileAllocSizeCheckBoxMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                                            int Y);

  // Apply, Reset, the history and the tools.
  void SpeedButton1Click(QObject* Sender);
  void CancelSpeedButtonClick(QObject* Sender);
  void restoreSpeedButtonClick(QObject* Sender);
  void DelSpeedButtonClick(QObject* Sender);
  void HistoryListViewClick(QObject* Sender);
  void SFCSpeedButtonClick(QObject* Sender);
  void MSCONFIGSpeedButtonClick(QObject* Sender);
  void DefragmentSpeedButtonClick(QObject* Sender);
  void NtBackupSpeedButtonClick(QObject* Sender);
  void RegeditSpeedButtonClick(QObject* Sender);
  void DevmenedgerSpeedButtonClick(QObject* Sender);
  void DiskSpeedButtonClick(QObject* Sender);
  void DRXDSpeedButtonClick(QObject* Sender);
  void UserMSpeedButtonClick(QObject* Sender);
  void WindowsUpdateSpeedButtonClick(QObject* Sender);
  void SevicesGrpeditSpeedButtonClick(QObject* Sender);
  void GpeditSpeedButtonClick(QObject* Sender);
  void DisableHideSpeedButtonClick(QObject* Sender);

  // The context-help mode: the switch, the tree's click and the mouse-down
  // handlers that show a control's topic.
  void SpeedButton2Click(QObject* Sender);
  void MuneTreeViewClick(QObject* Sender);
  void InfoStaticTextMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  void SpeedButton1MouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  void CancelSpeedButtonMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  void NonCashCheckBoxMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  void NonWriteDriveCheckBoxMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                                      int Y);
  void NonUpdateDataCheckBoxMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                                      int Y);
  void AutomaticDellDllCheckBoxMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                                         int Y);
  void KerrnelResidentCheckBoxMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                                        int Y);
  void OptimizeDiskCacheSizeCheckBoxMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                                              int X, int Y);
  void EnableLargeSystemCacheCheckBoxMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                                               int X, int Y);
  void SpeedCDRomCheckBoxMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  void DisabelPerCheckBoxMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  void NonAnimateCheckBoxMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  void StartMenuDelay_DELAYCSpinEditMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                                              int X, int Y);
  void EnableDVDCheckBoxMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  void CDAutoplay_paramCheckBoxMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                                         int Y);
  void SynchronizationTimeCheckBoxMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                                            int Y);
  void SynchronizationTimeCSpinEditMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                                             int X, int Y);
  void HiGroupEditMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  void UserEditMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  void SeparateProcessCheckBoxMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                                        int Y);
  void AutomaticallyRestartExplorerwhenCrashesCheckBoxMouseDown(QObject* Sender, Qt::MouseButton Button,
                                                                Qt::KeyboardModifiers Shift, int X, int Y);
  void EnableClearPageFileatShutdownCheckBoxMouseDown(QObject* Sender, Qt::MouseButton Button,
                                                      Qt::KeyboardModifiers Shift, int X, int Y);
  void DefaultSeparateVDMCheckBoxMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                                           int Y);
  void AutoCloseHungApplications_paramCheckBoxMouseDown(QObject* Sender, Qt::MouseButton Button,
                                                        Qt::KeyboardModifiers Shift, int X, int Y);
  void WindowsXPTracking_paramCheckBoxMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                                                int X, int Y);
  void ServiceTimeOutValue_TIMEOUTGroupBoxMouseDown(QObject* Sender, Qt::MouseButton Button,
                                                    Qt::KeyboardModifiers Shift, int X, int Y);
  void ApplicationTimeOutValue_TIMEOUTGroupBoxMouseDown(QObject* Sender, Qt::MouseButton Button,
                                                        Qt::KeyboardModifiers Shift, int X, int Y);
  void HungApplicationTimeOutValue_TIMEOUTGroupBoxMouseDown(QObject* Sender, Qt::MouseButton Button,
                                                            Qt::KeyboardModifiers Shift, int X, int Y);
  void SFCSpeedButtonMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  void NameSpacPrintCheckBoxMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                                      int Y);
  void NameSpacWorkCheckBoxMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                                     int Y);
  void EnableMTUAutoDiscoveryCheckBoxMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                                               int X, int Y);
  void EnableSelectiveAcknowledgementSupportCheckBoxMouseDown(QObject* Sender, Qt::MouseButton Button,
                                                              Qt::KeyboardModifiers Shift, int X, int Y);
  void EnableLargeTCPWindowSupportCheckBoxMouseDown(QObject* Sender, Qt::MouseButton Button,
                                                    Qt::KeyboardModifiers Shift, int X, int Y);
  void ChangeMaximumTransmissionUnitSizeGroupBoxMouseDown(QObject* Sender, Qt::MouseButton Button,
                                                          Qt::KeyboardModifiers Shift, int X, int Y);
  void ChangetheDefaultTimetoLiveSettingGroupBoxMouseDown(QObject* Sender, Qt::MouseButton Button,
                                                          Qt::KeyboardModifiers Shift, int X, int Y);
  void ChangetheWindowsTCPIPWindowSizeGroupBoxMouseDown(QObject* Sender, Qt::MouseButton Button,
                                                        Qt::KeyboardModifiers Shift, int X, int Y);
  void HistoryListViewMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);

  // The help book, the About box and the product forms.
  void MHelpNClick(QObject* Sender);
  void MAboutClick(QObject* Sender);
  void ZoltEyeClick(QObject* Sender);
  void ZoltSecurityClick(QObject* Sender);
  void ZoltForumClick(QObject* Sender);

  // Languages.
  void LoadLocalization();
  void ProcessLanguage(QObject* Sender);

  // The pictures of the tree, the top bar and the menus, by index.
  std::vector<QPixmap> ImageList16X16;

  // The last text of each of these spin edits that was all digits.
  struct {
    std::string ApplicationTimeOut;
    std::string ServiceTimeOut;
    std::string HungApplicationTimeOut;
    std::string VUnitSize;
    std::string VDefaultTimetoLiveSetting;
    std::string VTCPIPWindowSize;
  } LastValidTexts;
  bool HelpMode;
  // The tree node caught while the help mode is on; -1 when none.
  int HelpNodeIndex;
  // The stored history events, oldest first; the history refills it.
  std::vector<HISTORY_EVENT> HistoryEvents;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // The form's control of this name and kind; one that it lacks is a
  // FormDefect that names it.
  template <class T>
  T* FormControl(const char* name);
  void ConnectHandlers();
  // ShowCurrentSettings with the registry's settings already read.
  void ShowCurrentSettings(const OPTIMIZATION_DATA& data);
  void BuildLanguageMenu();
  // The help book of the language, from the program's help folder.
  static std::shared_ptr<BaseHtmlHelp> ReadHelpBook(const std::string& language);
  // LoadLocalization with the language's help book read, or being read.
  void LoadLocalization(std::future<std::shared_ptr<BaseHtmlHelp>> book);
  void ShowTexts();
  void ShowHelpTopic(int topic);
  void EndHelpMode();
  // A mouse-down in the help mode: ends the mode and shows the topic.
  void HelpTopicMouseDown(int topic);
  void CheckSpinEdit(TCSpinEdit* edit, std::string& remembered, int topic);
  // The spin edits' texts as their remembered texts: the six of
  // LastValidTexts, or all eight.
  void RememberLastValidTexts();
  void RememberSpinTexts();
  // A tool button's click: in the help mode the topic, else the tool.
  void RunTool(bool (*launcher)(), int topic);
  void ReportToolStart(bool started);
  // The writes of Apply and Restore: action stores a snapshot in the history
  // and then writes the settings; afterwards runs only when it got through,
  // and the window shows the hourglass over both when busy. An unusable
  // registry or a failure of the history store stops the writes before any
  // setting is written and is reported, with the hourglass gone. True when
  // the writes got through.
  bool GuardedAction(const std::function<void()>& action, const std::function<void()>& afterwards, bool busy);
  // Says that the history store failed and that nothing was changed.
  void ReportHistoryFailure(const std::string& what);
  // Says that the registry cannot be used and that nothing was stored.
  void ReportRegistryFailure(const RegistryUnusable& failure);
  // A message box owned by the window.
  int ShowBox(const std::string& text, const std::string& caption, UINT type);

  // Sizes and places the outer frame as FormShow wants it, within the
  // available area of the screen it is wanted on.
  void PlaceFrame();

  // The form's components by name, as its form description made them: the
  // tables of handlers and texts name them. One deleted since is missing.
  QHash<QString, QPointer<QObject>> Components;
  bool Shown = false;
  // The outer frame's size and place that FormShow read; no place: centred.
  QSize WantedFrameSize;
  std::optional<QPoint> WantedFramePlace;
  QSize MinimumFrameSize;
  // The frame's margins when the frame was last placed.
  QMargins PlacedMargins;
};

template <class T>
T* TMainWindowForm::FormControl(const char* name) {
  if (T* control = qobject_cast<T*>(Components.value(QString::fromLatin1(name)).data())) return control;
  throw FormDefect(std::string("Program error: the main window has no ") + T::staticMetaObject.className() +
                   " named \"" + name + "\".");
}

extern TMainWindowForm* MainWindowForm;

// The language menu: the names of the languages offered and their items, in
// the same order; an item's index here is kept as its data (its tag).
extern std::vector<std::string> LanguageNames;
extern std::vector<QAction*> LanguageMenuItems;
