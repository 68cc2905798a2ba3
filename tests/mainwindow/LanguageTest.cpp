// The language menu offers the language files of the program folder; a
// language chosen there is stored, loaded into every control and gets help
// windows of its own.
#include "BaseHtmlHelp/BaseHtmlHelp.h"
#include "Bighelp.h"
#include "Fomhelp.h"
#include "Localization/Localization.h"
#include "SettingsFile.h"
#include "UiTexts.h"
#include "support/qt/MainWindowTesting.h"
#include "support/window/WindowDriving.h"

#include <framework/Text.h>

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace fs = std::filesystem;

namespace velmora::test {
namespace {

// Returns the language menu's actions in menu order, leaving out separators; the helpers below all
// build on this.
std::vector<QAction*> LanguageItems(TMainWindowForm* window) {
  std::vector<QAction*> items;
  for (QAction* action : window->MLanguage->actions())
    if (!action->isSeparator()) items.push_back(action);
  return items;
}

// Sorted, so that comparisons with an expected list do not depend on the order of the menu items.
std::vector<std::string> Names(const std::vector<QAction*>& items) {
  std::vector<std::string> names;
  for (QAction* item : items) names.push_back(framework::FromQt(item->text()));
  std::sort(names.begin(), names.end());
  return names;
}

// Sorted names of the checked language items; gives an empty vector when no item is checked.
std::vector<std::string> CheckedNames(TMainWindowForm* window) {
  std::vector<QAction*> checked;
  for (QAction* item : LanguageItems(window))
    if (item->isChecked()) checked.push_back(item);
  return Names(checked);
}

// Matches the item text exactly, so the comparison is case-sensitive, and gives nullptr when no
// item matches. Some tests call trigger() on the result without checking it.
QAction* Item(TMainWindowForm* window, const std::string& name) {
  for (QAction* item : LanguageItems(window))
    if (framework::FromQt(item->text()) == name) return item;
  return nullptr;
}

class LanguageFolderTest : public MainWindowTest {
 protected:
  // Leaves two real language files, English.loc and Deutsch.loc, after removing Russian.loc. It
  // also adds a directory named Folder.loc with a .loc file inside, a .txt file, a file ending
  // ".loc.bak" and a file ending ".LOC". The test expects none of these four to be offered.
  void PrepareProgram() override {
    const fs::path folder = Machine.Program / "localization";
    fs::remove(folder / "Russian.loc");
    fs::copy_file(folder / "English.loc", folder / "Deutsch.loc");
    fs::create_directories(folder / "Folder.loc");
    fs::copy_file(folder / "English.loc", folder / "Folder.loc" / "Inner.loc");
    WriteHostFile(folder / "notes.txt", "not a language");
    fs::copy_file(folder / "English.loc", folder / "English.loc.bak");
    fs::copy_file(folder / "English.loc", folder / "Capital.LOC");
  }
};

TEST_F(LanguageFolderTest, OnlyLanguageFilesAreOffered) {
  // The names shown are the file names without ".loc". Files inside the subfolder, other
  // extensions and the upper-case extension are not listed.
  EXPECT_EQ(Names(LanguageItems(Window)), (std::vector<std::string>{"Deutsch", "English"}));
  EXPECT_EQ(CheckedNames(Window), std::vector<std::string>{"English"});
  // LanguageNames holds only the offered entries, one per item.
  EXPECT_EQ(LanguageNames.size(), 2u);
}

class LetterCaseTest : public MainWindowTest {
 protected:
  // The stored name differs from the file English.loc only in letter case.
  void PrepareProgram() override { SetIni(Machine, "CURRENT LOCALIZATION", "english"); }
};

// The stored name is kept as it stands in CurrentLanguage, and no item matches it exactly. Both
// help windows are still created.
TEST_F(LetterCaseTest, ANameInOtherLettersChecksNoItem) {
  EXPECT_EQ(CheckedNames(Window), std::vector<std::string>{});
  EXPECT_EQ(CurrentLanguage, "english");
  EXPECT_NE(FormHelp, nullptr);
  EXPECT_NE(FormHelpBig, nullptr);
}

class LanguageSwitchTest : public MainWindowTest {
 protected:
  // The text of a key in a language file of the program folder.
  std::string Translated(const std::string& language, const std::u16string& key) {
    // A fresh Localization over the program's localization folder, so the expected texts come from
    // the file itself and not from the window's loaded state.
    Localization texts(Machine.ProgramWinPath() + "localization\\");
    texts.Load(language);
    return texts.Translate(key);
  }

  // Controls whose caption is one text, and where each shows.
  void ExpectLanguage(const std::string& language) {
    SCOPED_TRACE(language);
    // Converts a key's text to QString so it can be compared with widget texts.
    const auto text = [&](const char16_t* key) { return framework::ToQt(Translated(language, key)); };
    const char16_t* nodes[9] = {u"SysMuneTreeViewStr",       u"SysSpeedMuneTreeViewStr",  u"SysTuningMuneTreeViewStr",
                                u"SysSafetyMuneTreeViewStr", u"SysUtilitMuneTreeViewStr", u"InetMuneTreeViewStr",
                                u"InetSpeedMuneTreeViewStr", u"HistoryMuneTreeViewStr",   u"HistoryListMuneTreeViewStr"};
    // Node i holds the text of row 97 + i, so these nine keys must stay in their row order.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(Node(Window->MuneTreeView, i)->text(0), text(nodes[i])) << i;
    EXPECT_EQ(Window->File->title(), text(u"FileStr"));
    EXPECT_EQ(Window->MView->title(), text(u"MViewStr"));
    EXPECT_EQ(Window->MExit->text(), text(u"MExitStr"));
    EXPECT_EQ(Window->MLanguage->title(), text(u"MLanguageStr"));
    EXPECT_EQ(Window->MHelpN->text(), text(u"MHelpNStr"));
    EXPECT_EQ(Window->MWhatisit->text(), text(u"MWhatisitStr"));
    EXPECT_EQ(Window->MOurProduct->title(), text(u"MOurProductStr"));
    EXPECT_EQ(Window->MAbout->text(), text(u"MAboutStr"));
    EXPECT_EQ(Window->SpeedButton1->text(), text(u"SpeedButton1Str"));
    EXPECT_EQ(Window->CancelSpeedButton->text(), text(u"CancelSpeedButtonStr"));
    // All four unit labels must show the one ServiceTimeOutValue_TIMEOUTStaticTextStr text.
    for (const char* unit : {"ServiceTimeOutValue_TIMEOUTStaticText", "ApplicationTimeOutValue_TIMEOUTStaticText",
                             "HungApplicationTimeOutValue_TIMEOUTStaticText", "StartMenuDelay_DELAYMSStaticText"})
      EXPECT_EQ(Control<QLabel>(Window, unit)->text(), text(u"ServiceTimeOutValue_TIMEOUTStaticTextStr")) << unit;
    EXPECT_EQ(Window->NonCashCheckBox->text(), text(u"NonCashCheckBoxStr"));
    EXPECT_EQ(Window->HiGroupBox->title(), text(u"HiGroupBoxStr"));
    EXPECT_EQ(Window->DisableHideSpeedButton->toolTip(), text(u"HintDisableHideSpeedButtonStr"));
    // Column 1 of the header is DateColumnStr (row 22, index 22 - 21 = 1).
    EXPECT_EQ(Window->HistoryListView->headerItem()->text(1), text(u"DateColumnStr"));
    // Checks the table itself as well as the widgets: the stored text must equal the file's text
    // as a narrow string.
    EXPECT_EQ(UiText(UiKey::DAgreeSpeedButton1Str), Translated(language, u"DAgreeSpeedButton1Str"));
  }
};

TEST_F(LanguageSwitchTest, StartShowsTheStoredLanguage) {
  EXPECT_EQ(CurrentLanguage, "English");
  ExpectLanguage("English");
  EXPECT_EQ(CheckedNames(Window), std::vector<std::string>{"English"});
}

// Proves that the two files differ on at least one key; otherwise the checks below would pass even
// if nothing were reloaded.
TEST_F(LanguageSwitchTest, ChoosingRussianLoadsItEverywhere) {
  ASSERT_NE(Translated("Russian", u"SysMuneTreeViewStr"), Translated("English", u"SysMuneTreeViewStr"));
  // A QPointer becomes null when its object is destroyed, which lets the test see whether the old
  // help windows were deleted.
  const QPointer<TFormHelp> oldHelp = FormHelp;
  const QPointer<TFormHelpBig> oldBig = FormHelpBig;
  ASSERT_FALSE(oldHelp.isNull());
  ASSERT_FALSE(oldBig.isNull());
  QAction* russian = Item(Window, "Russian");
  ASSERT_NE(russian, nullptr);
  russian->trigger();
  // Runs the pending deleteLater deletions. Without this, the old help windows would still exist
  // and the isNull checks below would fail.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  EXPECT_EQ(CurrentLanguage, "Russian");
  EXPECT_EQ(IniValue(Machine, "CURRENT LOCALIZATION"), "Russian");
  EXPECT_EQ(CheckedNames(Window), std::vector<std::string>{"Russian"});
  ExpectLanguage("Russian");
  EXPECT_TRUE(oldHelp.isNull());
  EXPECT_TRUE(oldBig.isNull());
  EXPECT_NE(FormHelp, nullptr);
  EXPECT_NE(FormHelpBig, nullptr);
  // A successful switch shows no message box.
  EXPECT_TRUE(Boxes.empty());
}

// Choosing the checked item again is not skipped: the help windows are still rebuilt, and the
// setting is written again.
TEST_F(LanguageSwitchTest, ChoosingTheCheckedLanguageLoadsItAgain) {
  const QPointer<TFormHelp> oldHelp = FormHelp;
  const QPointer<TFormHelpBig> oldBig = FormHelpBig;
  Item(Window, "English")->trigger();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(oldHelp.isNull());
  EXPECT_TRUE(oldBig.isNull());
  EXPECT_NE(FormHelp, nullptr);
  EXPECT_NE(FormHelpBig, nullptr);
  EXPECT_EQ(CheckedNames(Window), std::vector<std::string>{"English"});
  EXPECT_EQ(IniValue(Machine, "CURRENT LOCALIZATION"), "English");
  ExpectLanguage("English");
}

TEST_F(LanguageSwitchTest, TheHistoryListIsRefilledInTheNewLanguage) {
  // One history event of Kind 1. After the switch, its action column (2) must show the Russian
  // TypeAction1Str text, so the list is rebuilt from HistoryEvents.
  Window->HistoryEvents.resize(1);
  Window->HistoryEvents[0].Kind = 1;
  Item(Window, "Russian")->trigger();
  ASSERT_EQ(Window->HistoryListView->topLevelItemCount(), 1);
  EXPECT_EQ(Window->HistoryListView->topLevelItem(0)->text(2),
            framework::ToQt(Translated("Russian", u"TypeAction1Str")));
}

// The top bar's title is the text of the node whose page is shown, in the
// language just loaded; with no node chosen yet it stays as it was.
TEST_F(LanguageSwitchTest, TheTitleOfTheShownPageFollowsTheLanguage) {
  // The title as it was before any node was chosen.
  const QString untitled = Window->InfoStaticText->text();
  Item(Window, "Russian")->trigger();
  EXPECT_EQ(Window->InfoStaticText->text(), untitled);
  // Node index = row - 97: node 1 is row 98 and node 2 is row 99.
  const std::pair<int, const char16_t*> pages[] = {{1, u"SysSpeedMuneTreeViewStr"}, {2, u"SysTuningMuneTreeViewStr"}};
  for (const auto& [node, key] : pages) {
    SCOPED_TRACE(node);
    ClickNode(Window, node);
    // Switching back and forth on the same page recomputes the title at each load.
    for (const char* language : {"English", "Russian"}) {
      Item(Window, language)->trigger();
      EXPECT_EQ(Window->InfoStaticText->text(), framework::ToQt(Translated(language, key))) << language;
    }
  }
}

// Each load reads the language's help book once, and both help windows show
// that one book; the previous language's book goes with its windows.
TEST_F(LanguageSwitchTest, BothHelpWindowsShowTheOneBookOfTheLanguage) {
  ASSERT_NE(FormHelp, nullptr);
  ASSERT_NE(FormHelpBig, nullptr);
  ASSERT_NE(FormHelp->HelpBook, nullptr);
  EXPECT_EQ(FormHelp->HelpBook, FormHelpBig->HelpBook);
  // A weak_ptr does not keep the English book alive, so it expires only once both old windows have
  // let it go.
  const std::weak_ptr<BaseHtmlHelp> english = FormHelp->HelpBook;

  Item(Window, "Russian")->trigger();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Requires the deferred deletion above: until then the old windows still hold the English book.
  EXPECT_TRUE(english.expired());
  ASSERT_NE(FormHelp->HelpBook, nullptr);
  EXPECT_EQ(FormHelp->HelpBook, FormHelpBig->HelpBook);
  // The help file name is built from the language name.
  EXPECT_EQ(FormHelp->HelpBook->FileName, "Help_Russian.htm");
}

// The caption a control or a menu shows.
QString CaptionOf(const QObject* control) {
  // Tried in this order: buttons, labels, group boxes, menus, actions. For anything else, a
  // failure is recorded and an empty QString is returned, so the caller's comparison fails as
  // well.
  if (const auto* button = qobject_cast<const QAbstractButton*>(control)) return button->text();
  if (const auto* label = qobject_cast<const QLabel*>(control)) return label->text();
  if (const auto* group = qobject_cast<const QGroupBox*>(control)) return group->title();
  if (const auto* menu = qobject_cast<const QMenu*>(control)) return menu->title();
  if (const auto* action = qobject_cast<const QAction*>(control)) return action->text();
  ADD_FAILURE() << control->objectName().toStdString() << " has no caption";
  return {};
}

// Every text of the language chosen reaches what its row names on the
// window's form.
TEST_F(LanguageSwitchTest, EveryTextReachesWhatItsRowNames) {
  // Switches once, then walks every row. The stored Text must equal the file's text, and the
  // target named by the row's Use must show it.
  Item(Window, "Russian")->trigger();
  for (const UiTextEntry& entry : UiTexts) {
    const std::string translated = Translated("Russian", entry.Key);
    const QString text = framework::ToQt(translated);
    const UiTextTarget& target = entry.Target;
    SCOPED_TRACE(framework::FromQt(QString::fromUtf16(entry.Key)));
    EXPECT_EQ(entry.Text, translated);
    switch (target.Use) {
      case UiTextUse::Read:
        break;
      case UiTextUse::Column:
        EXPECT_EQ(Window->HistoryListView->headerItem()->text(target.Index), text);
        break;
      case UiTextUse::Node:
        EXPECT_EQ(Node(Window->MuneTreeView, target.Index)->text(0), text);
        break;
      case UiTextUse::Hint: {
        // A hint names only its first control.
        const QWidget* control = Control(Window, target.Controls[0]);
        ASSERT_NE(control, nullptr) << target.Controls[0];
        EXPECT_EQ(control->toolTip(), text);
        break;
      }
      case UiTextUse::Caption:
        for (const char* name : target.Controls) {
          // Null slots are skipped, as in the table test.
          if (name == nullptr) continue;
          // A search for QObject rather than QWidget, so that menus and QActions (which are not
          // widgets) are found too.
          const QObject* control = Window->findChild<QObject*>(QString::fromLatin1(name));
          ASSERT_NE(control, nullptr) << name;
          EXPECT_EQ(CaptionOf(control), text) << name;
        }
        break;
    }
  }
}

// A control that the form lacks is the program's own fault, not a damaged
// installation: the failure names the control, and the program goes on.
TEST_F(LanguageSwitchTest, AControlTheFormLacksIsNamedAsTheProgramsFault) {
  // Removes the label from the form before the switch, so the load cannot find a control named
  // "HistoryStaticText".
  delete Window->HistoryStaticText;
  const std::string damaged = "Error loading program files. Reinstalling the program can fix this error";
  // Records every box. The damaged-installation box throws, so that path ends the test instead of
  // going on.
  framework::SetMessageBoxHook([&](const framework::MessageBoxCall& call) {
    Boxes.push_back(call);
    // The end of the process follows that box: the test stops it there.
    if (call.Text == damaged) throw std::runtime_error("reported as a damaged installation");
    return IDOK;
  });
  Item(Window, "Russian")->trigger();

  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_NE(Boxes[0].Text, damaged);
  // The box must name the missing control in quotes, be of type MB_OK | MB_ICONERROR, and leave
  // the window open.
  EXPECT_NE(Boxes[0].Text.find("\"HistoryStaticText\""), std::string::npos) << Boxes[0].Text;
  EXPECT_EQ(Boxes[0].Type, static_cast<UINT>(MB_OK | MB_ICONERROR));
  EXPECT_TRUE(Window->isVisible());
}

// A switch that cannot store its choice leaves the window as it was: the
// check marks, the texts and the help windows; the failure is shown.
class UnstorableSwitchTest : public LanguageSwitchTest, public ::testing::WithParamInterface<bool> {};

TEST_P(UnstorableSwitchTest, LeavesTheWindowAsItWas) {
  // true removes the settings file; false writes one that holds other settings but not the
  // "CURRENT LOCALIZATION" key.
  if (GetParam())
    fs::remove(Machine.Program / "Velmora.ini");
  else
    WriteHostFile(Machine.Program / "Velmora.ini", "; settings\r\nWidth\r\n741\r\nContigFileAllocSize\r\n512 1024 4096\r\n");
  const QPointer<TFormHelp> oldHelp = FormHelp;
  const QPointer<TFormHelpBig> oldBig = FormHelpBig;
  Item(Window, "Russian")->trigger();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // The check mark, the texts and both old help windows must stay as they were.
  EXPECT_EQ(CheckedNames(Window), std::vector<std::string>{"English"});
  ExpectLanguage("English");
  EXPECT_FALSE(oldHelp.isNull());
  EXPECT_FALSE(oldBig.isNull());
  // CurrentLanguage is expected to read "Russian" even though the window stays English.
  EXPECT_EQ(CurrentLanguage, "Russian");
  EXPECT_EQ(Boxes.size(), 1u);
  // Exactly one error-log entry, naming the settings file when it is missing and the key when the
  // key is absent.
  const std::vector<std::string> log = Machine.ErrorLogEntries();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find(GetParam() ? "Velmora.ini" : "CURRENT LOCALIZATION"), std::string::npos) << log[0];
}

// Names the instances "Missing" (true) and "WithoutTheLanguageKey" (false).
INSTANTIATE_TEST_SUITE_P(SettingsFile, UnstorableSwitchTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Missing" : "WithoutTheLanguageKey";
                         });

TEST_F(LanguageSwitchTest, F1OpensTheHelpViewer) {
  // The window must be active for the F1 shortcut of MHelpN to reach it.
  Window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Window));
  EXPECT_EQ(Window->MHelpN->shortcut(), QKeySequence(Qt::Key_F1));
  QTest::keyClick(Window, Qt::Key_F1);
  ASSERT_NE(FormHelpBig, nullptr);
  EXPECT_TRUE(FormHelpBig->isVisible());
  // The outer frame, once the frame is known.
  EXPECT_TRUE(QTest::qWaitFor([] { return FormHelpBig->frameGeometry() == QRect(0, 0, 800, 600); }));
  EXPECT_EQ(FormHelpBig->frameGeometry(), QRect(0, 0, 800, 600));
}

}  // namespace
}  // namespace velmora::test
