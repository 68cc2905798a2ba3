// The main window's languages: the language menu, the load of a language's
// texts into the window with help windows of its own, and the switch to
// another language.
#include "Windowmain.h"

#include "Bighelp.h"
#include "Fomhelp.h"
#include "UiTexts.h"
#include "WindowmainTree.h"

#include "ErrorLog/ErrorLog.h"
#include "Localization/Localization.h"
#include "OFileSystem/OFileSystem.h"
#include "SIniFile/SIniFile.h"

#include <framework/Application.h>
#include <framework/Text.h>

#include <QActionGroup>

#include <windows.h>

std::vector<std::string> LanguageNames;
std::vector<QAction*> LanguageMenuItems;

using framework::ToQt;

namespace {

// Rows of the interface texts, counted from 1.
constexpr size_t FirstColumnText = 21;
constexpr size_t FirstCaptionText = 24;
constexpr size_t FirstNodeText = 97;
constexpr size_t FirstMenuText = 106;

// A caption for the control or menu named; the key of each caption text is
// that name followed by "Str".
void SetCaption(QObject* form, const QString& name, const QString& text) {
  QObject* target = form->findChild<QObject*>(name);
  if (auto* button = qobject_cast<QAbstractButton*>(target))
    button->setText(text);
  else if (auto* label = qobject_cast<QLabel*>(target))
    label->setText(text);
  else if (auto* group = qobject_cast<QGroupBox*>(target))
    group->setTitle(text);
  else if (auto* menu = qobject_cast<QMenu*>(target))
    menu->setTitle(text);
  else if (auto* action = qobject_cast<QAction*>(target))
    action->setText(text);
  else
    throw "A text has no control to show it";
}

}  // namespace

void TMainWindowForm::BuildLanguageMenu(SIniFileClass& settings) {
  std::vector<OFileSystem::ifile> files;
  OFileSystem().List(ProgramFolder + "localization\\", files, true, 1, "loc");
  CurrentLanguage = settings.GetValue("CURRENT LOCALIZATION");
  auto* group = new QActionGroup(this);
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string name = files[i].Name.substr(0, files[i].Name.size() - 4);
    auto* item = new QAction(ToQt(name), this);
    LanguageNames.push_back(name);
    item->setData(static_cast<int>(i));
    connect(item, &QAction::triggered, this, framework::Handler([this, item](auto&&...) { ProcessLanguage(item); }));
    item->setCheckable(true);
    item->setChecked(name == CurrentLanguage);
    group->addAction(item);
    LanguageMenuItems.push_back(item);
    MLanguage->addAction(item);
  }
}

void TMainWindowForm::LoadLocalization() {
  try {
    Localization texts(ProgramFolder + "localization\\");
    texts.Load(CurrentLanguage);
    delete FormHelp;
    FormHelp = nullptr;
    delete FormHelpBig;
    FormHelpBig = nullptr;
    const std::string folder = ProgramFolder + "help\\";
    const std::string book = "Help_" + CurrentLanguage + ".htm";
    FormHelp = new TFormHelp(this, "#FEF2A0", folder.c_str(), book.c_str());
    FormHelpBig = new TFormHelpBig(this, "#FFFFFF", folder.c_str(), book.c_str());
    for (UiTextEntry& entry : UiTexts) entry.Text = texts.Translate(entry.Key);
    ShowTexts();
    FillHistoryList();
  } catch (...) {
    ShowBox("Error loading program files. Reinstalling the program can fix this error", "Velmora Error",
            MB_ICONERROR | MB_OK);
    ExitProcess(0);
  }
  update();
}

void TMainWindowForm::ShowTexts() {
  for (size_t column = 0; column < 3; ++column)
    HistoryListView->headerItem()->setText(static_cast<int>(column), ToQt(UiTexts[FirstColumnText - 1 + column].Text));
  for (size_t row = FirstCaptionText; row < FirstNodeText; ++row) {
    const UiTextEntry& entry = UiTexts[row - 1];
    const std::u16string_view key = entry.Key;
    const QString text = ToQt(entry.Text);
    if (key == u"HintDisableHideSpeedButtonStr") {
      DisableHideSpeedButton->setToolTip(text);
    } else if (key == u"ServiceTimeOutValue_TIMEOUTStaticTextStr") {
      for (QLabel* unit : {ServiceTimeOutValue_TIMEOUTStaticText, ApplicationTimeOutValue_TIMEOUTStaticText,
                           HungApplicationTimeOutValue_TIMEOUTStaticText, StartMenuDelay_DELAYMSStaticText})
        unit->setText(text);
    } else {
      SetCaption(this, QString::fromUtf16(key.data(), static_cast<qsizetype>(key.size() - 3)), text);
    }
  }
  for (size_t row = FirstNodeText; row < FirstMenuText; ++row)
    NodeAt(MuneTreeView, static_cast<int>(row - FirstNodeText))->setText(0, ToQt(UiTexts[row - 1].Text));
  // The top bar's title is the text of the node whose page is shown.
  if (const QTreeWidgetItem* node = MuneTreeView->currentItem()) InfoStaticText->setText(node->text(0));
  for (size_t row = FirstMenuText; row <= UiTexts.size(); ++row) {
    const std::u16string_view key = UiTexts[row - 1].Key;
    SetCaption(this, QString::fromUtf16(key.data(), static_cast<qsizetype>(key.size() - 3)),
               ToQt(UiTexts[row - 1].Text));
  }
}

void TMainWindowForm::ProcessLanguage(QObject* Sender) {
  // The menu has already moved the check mark; it follows the language that
  // is loaded instead.
  for (QAction* item : LanguageMenuItems) item->setChecked(LanguageNames[item->data().toInt()] == CurrentLanguage);
  CurrentLanguage = LanguageNames[static_cast<QAction*>(Sender)->data().toInt()];
  SIniFileClass settings(ProgramFolder + "Velmora.ini");
  settings.SetValue("CURRENT LOCALIZATION", CurrentLanguage);
  settings.Save();
  LoadLocalization();
  for (QAction* item : LanguageMenuItems) item->setChecked(LanguageNames[item->data().toInt()] == CurrentLanguage);
}
