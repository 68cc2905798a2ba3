// The main window's actions: Apply, Reset, Restore and Delete-all, the state
// of the history buttons, the tool buttons and the unhiding of the Windows
// components.
#include "Windowmain.h"

#include "UiTexts.h"
#include "WindowmainTopics.h"

#include "Catalog.h"
#include "GHistory.h"
#include "History.h"
#include "SystemTools.h"

#include <framework/BusyCursor.h>

#include <windows.h>

#include <optional>
#include <string>

using framework::BusyCursor;

namespace {

// What the history store threw, as the box shows it: its code as "error N"
// or its text.
struct HistoryFailure {
  std::string Shown;
  bool NoEvent = false;  // the store holds no entry of the id asked for
};

// Runs the action and catches what the history store threw; nothing when the
// action got through. Anything else passes on.
template <class Action>
std::optional<HistoryFailure> CatchHistoryFailure(Action action) {
  try {
    action();
  } catch (int code) {
    return HistoryFailure{"error " + std::to_string(code)};
  } catch (const char* text) {
    return HistoryFailure{text, text == GHistory::NoEvent};
  }
  return std::nullopt;
}

}  // namespace

void TMainWindowForm::ReportHistoryFailure(const std::string& what) {
  ShowBox(what + ", so no setting was changed.", "Velmora Error", MB_ICONERROR | MB_OK);
  ShowCurrentSettings();
}

bool TMainWindowForm::GuardedAction(const std::function<void()>& action, const std::function<void()>& afterwards,
                                    bool busy) {
  std::optional<HistoryFailure> failure;
  try {
    std::optional<BusyCursor> hourglass;
    if (busy) hourglass.emplace(this);
    failure = CatchHistoryFailure(action);
    if (!failure && afterwards) afterwards();
  } catch (const RegistryUnusable& unusable) {
    ReportRegistryFailure(unusable);
    return false;
  }
  if (!failure) return true;
  if (failure->NoEvent)
    ReportHistoryFailure("The chosen history entry could not be read (" + failure->Shown + ")");
  else
    ReportHistoryFailure("The current settings could not be stored in the history (" + failure->Shown + ")");
  return false;
}

// An unusable registry stops Apply and Restore before they store or change
// anything; the controls are not read back, since every read would fail too.
// A database that fails while the settings are written (a full disk) stops
// them after the snapshot: the controls and the history list then show what
// was written and the snapshot that can undo it.
void TMainWindowForm::ReportRegistryFailure(const RegistryUnusable& failure) {
  const std::string unusable =
      "The registry of this machine cannot be used (error " + std::to_string(failure.Code) + ")";
  if (!failure.SnapshotKept) {
    ShowBox(unusable + ", so nothing was stored or changed.", "Velmora Error", MB_ICONERROR | MB_OK);
    return;
  }
  ShowBox(unusable + ": " + std::to_string(failure.Written) + " of the " + std::to_string(kSettingCount) +
              " settings were written, the others were not. The snapshot taken before was kept, so the earlier "
              "state can be restored.",
          "Velmora Error", MB_ICONERROR | MB_OK);
  ShowCurrentSettings();
}

void TMainWindowForm::SpeedButton1Click(QObject*) {
  if (HelpMode) {
    EndHelpMode();
    return;
  }
  if (ShowBox(UiText(UiKey::DAgreeSpeedButton1Str), UiText(UiKey::NAgreeSpeedButton1Str),
              MB_ICONQUESTION | MB_OKCANCEL) != IDOK)
    return;
  const OPTIMIZATION_DATA data = SettingsFromControls();
  if (!GuardedAction([&] { ApplySettings(data, HISTORY_KIND_OPTIMIZATION); }, [this] { ShowCurrentSettings(); },
                     /*busy=*/true))
    return;
  if (ShowBox(UiText(UiKey::DDoneSpeedButton1Str), UiText(UiKey::NDoneSpeedButton1Str),
              MB_ICONINFORMATION | MB_YESNO) != IDYES)
    return;
  HANDLE token = nullptr;
  OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token);
  TOKEN_PRIVILEGES privileges{};
  LookupPrivilegeValueA(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid);
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
  ExitWindowsEx(EWX_REBOOT | EWX_FORCE, 0);
}

void TMainWindowForm::CancelSpeedButtonClick(QObject*) {
  if (HelpMode) {
    EndHelpMode();
    return;
  }
  if (ShowBox(UiText(UiKey::DAgreeCancelSpeedButtonStr), UiText(UiKey::NAgreeCancelSpeedButtonStr),
              MB_ICONQUESTION | MB_OKCANCEL) != IDOK)
    return;
  ShowCurrentSettings();
  ShowBox(UiText(UiKey::DDoneCancelSpeedButtonStr), UiText(UiKey::NDoneCancelSpeedButtonStr), MB_ICONINFORMATION);
}

void TMainWindowForm::restoreSpeedButtonClick(QObject*) {
  if (HelpMode) {
    EndHelpMode();
    ShowHelpTopic(TopicOf(&TMainWindowForm::restoreSpeedButtonClick));
    return;
  }
  const QList<QTreeWidgetItem*> selected = HistoryListView->selectedItems();
  if (selected.isEmpty()) return;
  if (ShowBox(UiText(UiKey::DAgreeRestoreStr), UiText(UiKey::NAgreeRestoreStr), MB_ICONQUESTION | MB_OKCANCEL) != IDOK)
    return;
  // Recording the restore's snapshot refills HistoryEvents: what identifies
  // the chosen entry is copied first.
  const HISTORY_EVENT& chosen = HistoryEvents[HistoryListView->indexOfTopLevelItem(selected.front())];
  const auto restore = [id = chosen.RecordID, time = chosen.Time, kind = chosen.Kind] {
    try {
      RestoreHistoryEvent(id, time, kind);
    } catch (const char* text) {
      // The entry may have gone with another program's Delete-all, its id
      // perhaps holding another program's snapshot since: the list then
      // shows the history as it is stored now.
      if (text == GHistory::NoEvent) LoadHistoryEvents();
      throw;
    }
  };
  if (!GuardedAction(restore, {}, /*busy=*/false)) return;
  ShowBox(UiText(UiKey::DRestoreStr), UiText(UiKey::NRestoreStr), MB_ICONINFORMATION);
  ShowCurrentSettings();
}

void TMainWindowForm::DelSpeedButtonClick(QObject*) {
  if (HelpMode) {
    EndHelpMode();
    ShowHelpTopic(TopicOf(&TMainWindowForm::DelSpeedButtonClick));
    return;
  }
  if (ShowBox(UiText(UiKey::DAgreeClearHistoryStr), UiText(UiKey::NAgreeClearHistoryStr),
              MB_ICONQUESTION | MB_OKCANCEL) != IDOK)
    return;
  ClearHistory();
  HistoryListView->clear();
  restoreSpeedButton->setEnabled(false);
  DelSpeedButton->setEnabled(false);
}

void TMainWindowForm::HistoryListViewClick(QObject*) {
  restoreSpeedButton->setEnabled(!HistoryListView->selectedItems().isEmpty());
}

void TMainWindowForm::ReportToolStart(bool started) {
  if (!started) ShowBox(UiText(UiKey::DNotFindProgram), UiText(UiKey::NNotFindProgram), MB_ICONINFORMATION);
}

void TMainWindowForm::RunTool(bool (*launcher)(), int topic) {
  if (HelpMode) {
    EndHelpMode();
    ShowHelpTopic(topic);
    return;
  }
  ReportToolStart(launcher());
}

void TMainWindowForm::SFCSpeedButtonClick(QObject*) {
  // Its topic was shown when the mouse went down.
  if (HelpMode) {
    EndHelpMode();
    return;
  }
  ReportToolStart(RunSfcScan());
}

void TMainWindowForm::MSCONFIGSpeedButtonClick(QObject*) {
  RunTool(RunMsconfig, TopicOf(&TMainWindowForm::MSCONFIGSpeedButtonClick));
}

void TMainWindowForm::DefragmentSpeedButtonClick(QObject*) {
  RunTool(RunDefragmenter, TopicOf(&TMainWindowForm::DefragmentSpeedButtonClick));
}

void TMainWindowForm::NtBackupSpeedButtonClick(QObject*) {
  RunTool(RunNtBackup, TopicOf(&TMainWindowForm::NtBackupSpeedButtonClick));
}

void TMainWindowForm::RegeditSpeedButtonClick(QObject*) {
  RunTool(RunRegistryEditor, TopicOf(&TMainWindowForm::RegeditSpeedButtonClick));
}

void TMainWindowForm::DevmenedgerSpeedButtonClick(QObject*) {
  RunTool(RunDeviceManager, TopicOf(&TMainWindowForm::DevmenedgerSpeedButtonClick));
}

void TMainWindowForm::DiskSpeedButtonClick(QObject*) {
  RunTool(RunDiskManagement, TopicOf(&TMainWindowForm::DiskSpeedButtonClick));
}

void TMainWindowForm::DRXDSpeedButtonClick(QObject*) {
  RunTool(RunDxDiag, TopicOf(&TMainWindowForm::DRXDSpeedButtonClick));
}

void TMainWindowForm::UserMSpeedButtonClick(QObject*) {
  RunTool(RunLocalUsers, TopicOf(&TMainWindowForm::UserMSpeedButtonClick));
}

void TMainWindowForm::WindowsUpdateSpeedButtonClick(QObject*) {
  RunTool(RunWindowsUpdate, TopicOf(&TMainWindowForm::WindowsUpdateSpeedButtonClick));
}

void TMainWindowForm::SevicesGrpeditSpeedButtonClick(QObject*) {
  RunTool(RunServices, TopicOf(&TMainWindowForm::SevicesGrpeditSpeedButtonClick));
}

void TMainWindowForm::GpeditSpeedButtonClick(QObject*) {
  RunTool(RunGroupPolicy, TopicOf(&TMainWindowForm::GpeditSpeedButtonClick));
}

void TMainWindowForm::DisableHideSpeedButtonClick(QObject*) {
  if (HelpMode) {
    EndHelpMode();
    ShowHelpTopic(TopicOf(&TMainWindowForm::DisableHideSpeedButtonClick));
    return;
  }
  if (ShowHiddenComponents())
    ShowBox(UiText(UiKey::DClearSysocInfStr), UiText(UiKey::NClearSysocInfStr), MB_ICONINFORMATION);
  else
    ShowBox(UiText(UiKey::DNotFindProgram), UiText(UiKey::NNotFindProgram), MB_ICONINFORMATION);
}
