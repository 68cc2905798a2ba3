// The main window's languages: the language menu, the load of a language's
// texts into the window with help windows of its own, and the switch to
// another language.
#include "Windowmain.h"

#include "Bighelp.h"
#include "Fomhelp.h"
#include "UiTexts.h"
#include "WindowmainTree.h"

#include "BaseHtmlHelp/BaseHtmlHelp.h"
#include "ErrorLog/ErrorLog.h"
#include "Localization/Localization.h"
#include "OFileSystem/OFileSystem.h"
#include "SIniFile/SIniFile.h"

#include <framework/Application.h>
#include <framework/Text.h>

#include <QActionGroup>

#include <windows.h>

#include <memory>

std::vector<std::string> LanguageNames;
std::vector<QAction*> LanguageMenuItems;

using framework::ToQt;

namespace {

// Shows the text as the caption of a control or a menu; false for a control
// of a kind that has none.
bool SetCaption(QObject* control, const QString& text) {
  if (auto* button = qobject_cast<QAbstractButton*>(control))
    button->setText(text);
  else if (auto* label = qobject_cast<QLabel*>(control))
    label->setText(text);
  else if (auto* group = qobject_cast<QGroupBox*>(control))
    group->setTitle(text);
  else if (auto* menu = qobject_cast<QMenu*>(control))
    menu->setTitle(text);
  else if (auto* action = qobject_cast<QAction*>(control))
    action->setText(text);
  else
    return false;
  return true;
}

}  // namespace

void TMainWindowForm::BuildLanguageMenu() {
  std::vector<OFileSystem::ifile> files;
  OFileSystem().List(ProgramFolder + "localization\\", files, true, 1, "loc");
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

std::shared_ptr<BaseHtmlHelp> TMainWindowForm::ReadHelpBook(const std::string& language) {
  const std::string folder = ProgramFolder + "help\\";
  const std::string book = "Help_" + language + ".htm";
  return std::make_shared<BaseHtmlHelp>(book.c_str(), folder.c_str());
}

void TMainWindowForm::LoadLocalization() {
  LoadLocalization(std::async(std::launch::deferred, ReadHelpBook, CurrentLanguage));
}

void TMainWindowForm::LoadLocalization(std::future<std::shared_ptr<BaseHtmlHelp>> book) {
  bool windowsMade = false;
  try {
    Localization texts(ProgramFolder + "localization\\");
    texts.Load(CurrentLanguage);
    delete FormHelp;
    delete FormHelpBig;
    // The language's book is read once and shown by both windows; it lives
    // as long as either of them. The windows and the texts are made while
    // it may still be read, and it is theirs before the load ends: a book
    // that cannot be read fails the load all the same.
    FormHelp = new TFormHelp(this, "#FEF2A0", nullptr);
    FormHelpBig = new TFormHelpBig(this, "#FFFFFF", nullptr);
    windowsMade = true;
    for (UiTextEntry& entry : UiTexts) entry.Text = texts.Translate(entry.Key);
    ShowTexts();
    FillHistoryList();
    const std::shared_ptr<BaseHtmlHelp> helpBook = book.get();
    FormHelp->HelpBook = helpBook;
    FormHelpBig->HelpBook = helpBook;
  } catch (const FormDefect&) {
    // The program's own fault: reinstalling would not mend it.
    throw;
  } catch (...) {
    // Once the windows are made their book is read, whatever failed after
    // them: a missing one is in the error log before the program ends.
    if (windowsMade && book.valid()) book.wait();
    ShowBox("Error loading program files. Reinstalling the program can fix this error", "Velmora Error",
            MB_ICONERROR | MB_OK);
    ExitProcess(0);
  }
  update();
}

void TMainWindowForm::ShowTexts() {
  for (const UiTextEntry& entry : UiTexts) {
    const UiTextTarget& target = entry.Target;
    const QString text = ToQt(entry.Text);
    switch (target.Use) {
      case UiTextUse::Read:
        break;
      case UiTextUse::Column:
        if (target.Index >= HistoryListView->columnCount())
          throw FormDefect("Program error: the history list has no column " + std::to_string(target.Index) + ".");
        HistoryListView->headerItem()->setText(target.Index, text);
        break;
      case UiTextUse::Caption:
        for (const char* name : target.Controls)
          if (name != nullptr && !SetCaption(FormControl<QObject>(name), text))
            throw FormDefect(std::string("Program error: the main window's control \"") + name + "\" has no caption.");
        break;
      case UiTextUse::Hint:
        FormControl<QWidget>(target.Controls[0])->setToolTip(text);
        break;
      case UiTextUse::Node: {
        QTreeWidgetItem* node = NodeAt(MuneTreeView, target.Index);
        if (node == nullptr)
          throw FormDefect("Program error: the page tree has no node " + std::to_string(target.Index) + ".");
        node->setText(0, text);
        break;
      }
    }
  }
  // The top bar's title is the text of the node whose page is shown.
  if (const QTreeWidgetItem* node = MuneTreeView->currentItem()) InfoStaticText->setText(node->text(0));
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
