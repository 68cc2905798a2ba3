// The context-help mode: the topic of every control that takes part, sent
// the event the user gives it, and what the mode leaves alone.
#include "ActionsTesting.h"

#include "Fomhelp.h"
#include "Bighelp.h"
#include "History.h"
#include "support/StartedScripts.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QStyleOptionButton>

#include <ostream>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;
using velmora::test::ActionsTest;
using velmora::test::ComponentList;
using velmora::test::DropOptimizations;
using velmora::test::EverySettingOn;
using velmora::test::FolderContent;
using velmora::test::InstallFakeTools;
using velmora::test::ReadHostFile;
using velmora::test::ScriptsDone;
using velmora::test::StartedTools;
using velmora::test::Node;

// mouse-down: the button goes down (and comes up after the topic is
// checked); click: down and up; change: a digit typed into the spin edit
// reached by the keyboard; enter: the control takes the focus; press then
// click: the topic on mouse-down, the mode still on until the click ends it;
// node: a click on the tree node.
enum class Event { MouseDown, Click, Change, Enter, PressThenClick, Node };

// One help-mode case: the control's object name, the event sent to it, the topic expected (-1 for
// the no-topic entry), and for tree nodes the node index.
struct TopicCase {
  const char* Control;
  Event How;
  int Topic;
  int Node = -1;
};

// Names used both in printed cases and in test names.
std::string EventName(Event how) {
  switch (how) {
    case Event::MouseDown: return "MouseDown";
    case Event::Click: return "Click";
    case Event::Change: return "Change";
    case Event::Enter: return "Enter";
    case Event::PressThenClick: return "PressThenClick";
    case Event::Node: return "Node";
  }
  return "";
}

void PrintTo(const TopicCase& c, std::ostream* out) {
  *out << c.Control << " by " << EventName(c.How) << ": topic " << c.Topic;
  // The node is printed only for tree-node cases.
  if (c.Node != -1) *out << ", node " << c.Node;
}

// Where a user's pointer lands on the control: a check box at its indicator,
// a group box or panel where none of its controls lies, anything else at its
// centre.
QPoint AimAt(QWidget* control) {
  if (auto* box = qobject_cast<QCheckBox*>(control)) {
    // initFrom copies the box's rectangle and state into the option, so the style can place the
    // indicator.
    QStyleOptionButton option;
    option.initFrom(box);
    return box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center();
  }
  // The exact metaObject test matches a plain QWidget (a panel) and no subclass of it.
  if (qobject_cast<QGroupBox*>(control) != nullptr || control->metaObject() == &QWidget::staticMetaObject) {
    // Every second pixel is tried and the first point with no child is returned; a fully covered
    // control throws.
    for (int y = 1; y < control->height(); y += 2)
      for (int x = 1; x < control->width(); x += 2)
        if (control->childAt(x, y) == nullptr) return {x, y};
    throw std::runtime_error("no free point on " + control->objectName().toStdString());
  }
  return control->rect().center();
}

// The widget that the window system gives the mouse at that point of the
// control, with the point in its coordinates.
std::pair<QWidget*, QPoint> Hit(QWidget* control, QPoint at) {
  // childAt gives the deepest child at the point, which is the widget that gets the press.
  QWidget* inner = control->childAt(at);
  if (inner == nullptr) return {control, at};
  // mapFrom moves the point into the child's coordinates: (10,10) on the control with the child at
  // (4,4) becomes (6,6).
  return {inner, inner->mapFrom(control, at)};
}

// The popup's size as the topic's marker gives it: "&W,H%".
QSize MarkerSize(const std::string& page, int topic) {
  // The no-topic entry has no marker, so its fixed size is given here.
  if (topic == -1) return {235, 23};
  // The "&" ends the number, so topic 2 cannot match the marker of topic 22.
  const std::string marker = "<!--%Index" + std::to_string(topic) + "&";
  const size_t at = page.find(marker);
  // An empty size is returned when the marker is missing, so the size comparison then fails.
  if (at == std::string::npos) return {};
  const size_t comma = page.find(',', at);
  // stoi reads the width up to the comma and the height after it up to "%": "&300,120%" gives 300
  // by 120.
  const int width = std::stoi(page.substr(at + marker.size()));
  const int height = std::stoi(page.substr(comma + 1));
  return {width, height};
}

bool IsToolButton(const std::string& name) {
  // Names ending in "SpeedButton" that are not the top-bar or history buttons, such as
  // "SFCSpeedButton"; the length test also leaves out "SpeedButton" itself.
  return name != "restoreSpeedButton" && name != "DelSpeedButton" && name != "DisableHideSpeedButton" &&
         name.size() > 11 && name.compare(name.size() - 11, 11, "SpeedButton") == 0 &&
         name != "SpeedButton1" && name != "CancelSpeedButton";
}

// The window starts on a registry where every setting is set, so that every
// editor is enabled, with one history row, and with the tools installed.
class HelpModeTest : public ActionsTest {
 protected:
  // The tool scripts, a fresh history and one optimization snapshot of every setting are in place
  // before the window starts.
  void PrepareProgram() override {
    InstallFakeTools(Machine);
    std::vector<HISTORY_EVENT> events;
    InitHistory(&events);
    ApplySettings(EverySettingOn(), HISTORY_KIND_OPTIMIZATION);
    DropOptimizations();
  }

  // The mode is off, the screen cursor the default, and the popup shows the
  // topic at the topic's own size.
  void ExpectTopicShown(int topic) {
    // The popup is checked as visible and, when a page was written, as sized by the topic's
    // marker.
    EXPECT_EQ(ShownTopic(), std::optional<int>(topic));
    ASSERT_NE(FormHelp, nullptr);
    EXPECT_TRUE(FormHelp->isVisible());
    const fs::path page = Machine.Program / "help" / "zolttemphelp.htm";
    if (fs::exists(page)) {
      EXPECT_EQ(FormHelp->size(), MarkerSize(ReadHostFile(page), topic));
    }
  }

  void ExpectModeOff() {
    // Off means the flag is cleared and the screen cursor is back to the default.
    EXPECT_FALSE(Window->HelpMode);
    EXPECT_EQ(Screen->Cursor(), crDefault);
  }

  void ExpectModeOn() {
    EXPECT_TRUE(Window->HelpMode);
    // On means the flag is set and the screen shows the help cursor.
    EXPECT_EQ(Screen->Cursor(), crHelp);
  }
};

class TopicTable : public HelpModeTest, public ::testing::WithParamInterface<TopicCase> {};

TEST_P(TopicTable, ShowsTheControlsTopicAndActsNoFurther) {
  const TopicCase& c = GetParam();
  QWidget* control = Find(c.Control);
  ASSERT_NE(control, nullptr);
  QTreeWidget* tree = Window->MuneTreeView;
  if (c.How == Event::Node) {
    // (Node + 1) % 9 selects another of the 9 nodes (node 8 gives 0), so a click that acted on the
    // target node would change the page.
    ClickNode((c.Node + 1) % 9);  // another page is shown
  } else {
    ShowPageOf(control);
    // The restore button is enabled only while a history row is selected.
    if (std::string(c.Control) == "restoreSpeedButton") ClickHistoryRow(0);
  }
  ASSERT_TRUE(control->isEnabled());
  QTreeWidgetItem* const node = tree->currentItem();
  // The visible pages, the history folder, the component list and the spin edit's text are taken
  // before the event, to show afterwards that nothing acted.
  std::vector<QWidget*> visiblePages;
  for (QWidget* page : Window->findChildren<QScrollArea*>())
    if (page->isVisible()) visiblePages.push_back(page);
  const auto history = FolderContent(HistoryHost());
  const std::string components = ReadHostFile(ComponentList(Machine));
  auto* spin = qobject_cast<TCSpinEdit*>(control);
  const std::string spinText = spin != nullptr ? spin->Text() : "";
  // Dropping the page means ShownTopic sees only a page written by this event.
  ForgetTopicPage();

  SwitchHelpMode();
  ExpectModeOn();
  switch (c.How) {
    case Event::MouseDown:
    case Event::PressThenClick: {
      const auto [target, at] = Hit(control, AimAt(control));
      // The topic is checked while the button is down, before the release.
      QTest::mousePress(target, Qt::LeftButton, {}, at);
      ExpectTopicShown(c.Topic);
      if (c.How == Event::PressThenClick)
        ExpectModeOn();
      else
        ExpectModeOff();
      QTest::mouseRelease(target, Qt::LeftButton, {}, at);
      break;
    }
    case Event::Click: {
      const auto [target, at] = Hit(control, AimAt(control));
      QTest::mouseClick(target, Qt::LeftButton, {}, at);
      ExpectTopicShown(c.Topic);
      break;
    }
    case Event::Change: {
      // The digit is typed into the spin edit's inner line edit, which takes the keys.
      QLineEdit* edit = control->findChild<QLineEdit*>();
      ASSERT_NE(edit, nullptr);
      // The focus comes as if by the Tab key, as a keyboard user would reach the edit.
      control->setFocus(Qt::TabFocusReason);
      QTest::keyClick(edit, Qt::Key_7);
      ExpectTopicShown(c.Topic);
      EXPECT_EQ(spin->Text(), spinText);  // back to its last valid text
      break;
    }
    case Event::Enter: {
      // Taking the focus is the event itself; no click follows.
      control->setFocus(Qt::TabFocusReason);
      ExpectTopicShown(c.Topic);
      // The focus goes to the group itself, so the list is not left open
      // for choosing.
      EXPECT_EQ(QApplication::focusWidget(), Window->ContigFileAllocSizeGroupBox);
      break;
    }
    case Event::Node: {
      QTreeWidgetItem* target = Node(tree, c.Node);
      QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(target).center());
      ExpectTopicShown(c.Topic);
      // A node clicked in help mode shows its topic but leaves the selection and the shown page as
      // they were.
      EXPECT_EQ(tree->currentItem(), node);
      // No node index is left pending for a later click.
      EXPECT_EQ(Window->HelpNodeIndex, -1);
      break;
    }
  }
  ExpectModeOff();

  // Nothing acted: no box, no tool, no snapshot, the same page.
  EXPECT_TRUE(Boxes.empty());
  if (IsToolButton(c.Control)) {
    // A tool starts before its button's handler returns: once none of the
    // started ones runs any more, each has noted its start.
    EXPECT_TRUE(ScriptsDone(Machine.Root));
    // One immediate read of the log: no line means no tool was started.
    EXPECT_TRUE(StartedTools(Machine, 0, 0).empty());
  }
  EXPECT_EQ(FolderContent(HistoryHost()), history);
  EXPECT_EQ(ReadHostFile(ComponentList(Machine)), components);
  std::vector<QWidget*> pagesAfter;
  for (QWidget* page : Window->findChildren<QScrollArea*>())
    if (page->isVisible()) pagesAfter.push_back(page);
  // The same pages are visible, so the event switched no page.
  EXPECT_EQ(pagesAfter, visiblePages);
}

// Short names that keep the table below readable.
constexpr Event MD = Event::MouseDown;
constexpr Event CL = Event::Click;
constexpr Event CH = Event::Change;

INSTANTIATE_TEST_SUITE_P(
    Controls, TopicTable,
    ::testing::Values(
        TopicCase{"InfoStaticText", MD, -1}, TopicCase{"Image1", MD, -1},
        TopicCase{"SpeedButton1", Event::PressThenClick, 1}, TopicCase{"CancelSpeedButton", Event::PressThenClick, 2},
        TopicCase{"MuneTreeView", Event::Node, 3, 0}, TopicCase{"MuneTreeView", Event::Node, 4, 1},
        TopicCase{"MuneTreeView", Event::Node, 5, 2}, TopicCase{"MuneTreeView", Event::Node, 6, 3},
        TopicCase{"MuneTreeView", Event::Node, 7, 4}, TopicCase{"MuneTreeView", Event::Node, 8, 5},
        TopicCase{"MuneTreeView", Event::Node, 9, 6}, TopicCase{"MuneTreeView", Event::Node, 10, 7},
        TopicCase{"MuneTreeView", Event::Node, 11, 8},
        TopicCase{"NonCashCheckBox", MD, 12}, TopicCase{"NonWriteDriveCheckBox", MD, 13},
        TopicCase{"NonUpdateDataCheckBox", MD, 14}, TopicCase{"AutomaticDellDllCheckBox", MD, 15},
        TopicCase{"KerrnelResidentCheckBox", MD, 16}, TopicCase{"OptimizeDiskCacheSizeCheckBox", MD, 17},
        TopicCase{"EnableLargeSystemCacheCheckBox", MD, 18}, TopicCase{"SpeedCDRomCheckBox", MD, 19},
        TopicCase{"DisabelPerCheckBox", MD, 20}, TopicCase{"NonAnimateCheckBox", MD, 21},
        TopicCase{"StartMenuDelay_DELAYCSpinEdit", MD, 22}, TopicCase{"StartMenuDelay_DELAYCSpinEdit", CH, 22},
        TopicCase{"StartMenuDelay_DELAYGroupBox", CL, 22}, TopicCase{"StartMenuDelay_DELAYStaticText", CL, 22},
        TopicCase{"StartMenuDelay_DELAYMSStaticText", CL, 22},
        TopicCase{"ContigFileAllocSizeCheckBox", MD, 23}, TopicCase{"ContigFileAllocSizeComboBox", Event::Enter, 23},
        TopicCase{"ContigFileAllocSizeGroupBox", CL, 23}, TopicCase{"ByteStaticText", CL, 23},
        TopicCase{"EnableDVDCheckBox", MD, 24}, TopicCase{"CDAutoplay_paramCheckBox", MD, 25},
        TopicCase{"SynchronizationTimeCheckBox", MD, 26}, TopicCase{"SynchronizationTimeGroupBox", MD, 26},
        TopicCase{"SynchronizationTimeCSpinEdit", MD, 26}, TopicCase{"SynchronizationTimeStaticText", MD, 26},
        TopicCase{"SynchronizationTimeCSpinEdit", CH, 26},
        TopicCase{"HiGroupBox", MD, 27}, TopicCase{"HiGroupCheckBox", MD, 27}, TopicCase{"HiGroupStaticText", MD, 27},
        TopicCase{"HiGroupEdit", MD, 27}, TopicCase{"TextHiGroupStaticText", MD, 27},
        TopicCase{"TextHiGroupEdit", MD, 27},
        TopicCase{"InfoUserGroupBox", MD, 28}, TopicCase{"Panel16", MD, 28}, TopicCase{"UserStaticText", MD, 28},
        TopicCase{"UserEdit", MD, 28}, TopicCase{"FirmaStaticText", MD, 28}, TopicCase{"FirmaEdit", MD, 28},
        TopicCase{"SeparateProcessCheckBox", MD, 29},
        TopicCase{"AutomaticallyRestartExplorerwhenCrashesCheckBox", MD, 30},
        TopicCase{"EnableClearPageFileatShutdownCheckBox", MD, 31}, TopicCase{"DefaultSeparateVDMCheckBox", MD, 32},
        TopicCase{"AutoCloseHungApplications_paramCheckBox", MD, 33},
        TopicCase{"WindowsXPTracking_paramCheckBox", MD, 34},
        TopicCase{"ServiceTimeOutValue_TIMEOUTGroupBox", MD, 35},
        TopicCase{"ServiceTimeOutValue_TIMEOUTCheckBox", MD, 35},
        TopicCase{"ServiceTimeOutValue_TIMEOUTCSpinEdit", MD, 35},
        TopicCase{"ServiceTimeOutValue_TIMEOUTStaticText", MD, 35},
        TopicCase{"ServiceTimeOutValue_TIMEOUTCSpinEdit", CH, 35},
        TopicCase{"ApplicationTimeOutValue_TIMEOUTGroupBox", MD, 36},
        TopicCase{"ApplicationTimeOutValue_TIMEOUTCheckBox", MD, 36},
        TopicCase{"ApplicationTimeOutValue_TIMEOUTCSpinEdit", MD, 36},
        TopicCase{"ApplicationTimeOutValue_TIMEOUTStaticText", MD, 36},
        TopicCase{"ApplicationTimeOutValue_TIMEOUTCSpinEdit", CH, 36},
        TopicCase{"HungApplicationTimeOutValue_TIMEOUTGroupBox", MD, 37},
        TopicCase{"HungApplicationTimeOutValue_TIMEOUTCheckBox", MD, 37},
        TopicCase{"HungApplicationTimeOutValue_TIMEOUTCSpinEdit", MD, 37},
        TopicCase{"HungApplicationTimeOutValue_TIMEOUTStaticText", MD, 37},
        TopicCase{"HungApplicationTimeOutValue_TIMEOUTCSpinEdit", CH, 37},
        TopicCase{"SFCSpeedButton", Event::PressThenClick, 38}, TopicCase{"MSCONFIGSpeedButton", CL, 39},
        TopicCase{"DefragmentSpeedButton", CL, 40}, TopicCase{"NtBackupSpeedButton", CL, 41},
        TopicCase{"RegeditSpeedButton", CL, 42}, TopicCase{"DevmenedgerSpeedButton", CL, 43},
        TopicCase{"DiskSpeedButton", CL, 44}, TopicCase{"DRXDSpeedButton", CL, 45},
        TopicCase{"UserMSpeedButton", CL, 46}, TopicCase{"WindowsUpdateSpeedButton", CL, 47},
        TopicCase{"SevicesGrpeditSpeedButton", CL, 48}, TopicCase{"GpeditSpeedButton", CL, 49},
        TopicCase{"NameSpacPrintCheckBox", MD, 50}, TopicCase{"NameSpacWorkCheckBox", MD, 51},
        TopicCase{"EnableMTUAutoDiscoveryCheckBox", MD, 52},
        TopicCase{"EnableSelectiveAcknowledgementSupportCheckBox", MD, 53},
        TopicCase{"EnableLargeTCPWindowSupportCheckBox", MD, 54},
        TopicCase{"ChangeMaximumTransmissionUnitSizeGroupBox", MD, 55}, TopicCase{"EUnitSizeCheckBox", MD, 55},
        TopicCase{"VUnitSizeCSpinEdit", MD, 55}, TopicCase{"InetBitStaticText", MD, 55},
        TopicCase{"VUnitSizeCSpinEdit", CH, 55},
        TopicCase{"ChangetheDefaultTimetoLiveSettingGroupBox", MD, 56},
        TopicCase{"VDefaultTimetoLiveSettingCheckBox", MD, 56},
        TopicCase{"VDefaultTimetoLiveSettingCSpinEdit", MD, 56}, TopicCase{"InetSecStaticText", MD, 56},
        TopicCase{"VDefaultTimetoLiveSettingCSpinEdit", CH, 56},
        TopicCase{"ChangetheWindowsTCPIPWindowSizeGroupBox", MD, 57}, TopicCase{"ETCPIPWindowSizeCheckBox", MD, 57},
        TopicCase{"VTCPIPWindowSizeCSpinEdit", MD, 57}, TopicCase{"InetTCPBitStaticText", MD, 57},
        TopicCase{"VTCPIPWindowSizeCSpinEdit", CH, 57},
        TopicCase{"HistoryListView", MD, 58}, TopicCase{"restoreSpeedButton", CL, 59},
        TopicCase{"DelSpeedButton", CL, 60}, TopicCase{"DisableHideSpeedButton", CL, 61}),
    [](const ::testing::TestParamInfo<TopicCase>& info) {
      const TopicCase& c = info.param;
      // Node cases are named "Node3" and the rest "Control_Event", so a control listed for both
      // mouse-down and change still gets two distinct names.
      return c.How == Event::Node ? "Node" + std::to_string(c.Node)
                                  : std::string(c.Control) + "_" + EventName(c.How);
    });

TEST_F(HelpModeTest, ClickOnAnEmptyPartOfTheTreeShowsTheSelectedNodesTopic) {
  ClickNode(2);
  SwitchHelpMode();
  QTreeWidget* tree = Window->MuneTreeView;
  // A point 30 pixels below the last node lies in the tree but on no node.
  const QRect last = tree->visualItemRect(Node(tree, 8));
  const QPoint empty(last.center().x(), last.bottom() + 30);
  // The point must really be empty, or the click would pick a node's own topic.
  ASSERT_EQ(tree->itemAt(empty), nullptr);
  ForgetTopicPage();
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, empty);
  // Node n has topic n + 3, so the selected node 2 gives 5.
  ExpectTopicShown(5);
  ExpectModeOff();
  // The selection stays on node 2.
  EXPECT_EQ(tree->currentItem(), Node(tree, 2));
  EXPECT_EQ(Window->HelpNodeIndex, -1);
}

TEST_F(HelpModeTest, TheSwitchOnAndOffAgainShowsNothing) {
  ForgetTopicPage();
  SwitchHelpMode();
  ExpectModeOn();
  SwitchHelpMode();
  ExpectModeOff();
  // Switching off without a click writes no page and leaves the popup hidden.
  EXPECT_EQ(ShownTopic(), std::nullopt);
  EXPECT_FALSE(FormHelp->isVisible());
}

TEST_F(HelpModeTest, ShiftF1SwitchesTheModeOnAndOff) {
  QTest::keyClick(Window, Qt::Key_F1, Qt::ShiftModifier);
  ExpectModeOn();
  QTest::keyClick(Window, Qt::Key_F1, Qt::ShiftModifier);
  ExpectModeOff();
  // The third press turns the mode on again for the click below.
  QTest::keyClick(Window, Qt::Key_F1, Qt::ShiftModifier);
  ForgetTopicPage();
  QTest::mouseClick(Window->InfoStaticText, Qt::LeftButton);
  // InfoStaticText has the no-topic entry, -1.
  ExpectTopicShown(-1);
  ExpectModeOff();
}

// The menus work as usual in the mode, from the keyboard too: What's this?
// chosen there switches it, and leaving the menu bar leaves it on.
TEST_F(HelpModeTest, WhatsThisIsChosenFromTheKeyboard) {
  // Menu navigation by keyboard needs the active window.
  Window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Window));
  // Keys go to the window handle so they are delivered the way window-system keys are.
  const auto press = [this](Qt::Key key) { QTest::keyClick(Window->windowHandle(), key); };
  ClickNode(2);
  ForgetTopicPage();
  press(Qt::Key_F10);
  press(Qt::Key_Left);
  press(Qt::Key_Down);
  // The assert confirms that F10, Left and Down opened the Help menu with its first item active.
  ASSERT_EQ(QApplication::activePopupWidget(), Window->MHelp);
  EXPECT_EQ(Window->MHelp->activeAction(), Window->MHelpN);
  press(Qt::Key_Down);
  ASSERT_EQ(Window->MHelp->activeAction(), Window->MWhatisit);
  // Return chooses What's this?, which turns the mode on and closes the menu.
  press(Qt::Key_Return);
  ExpectModeOn();
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  // Alt and Escape leave the menu bar; the mode stays on and no page is written.
  press(Qt::Key_Alt);
  press(Qt::Key_Escape);
  ExpectModeOn();
  EXPECT_EQ(ShownTopic(), std::nullopt);
  EXPECT_EQ(Window->MuneTreeView->currentItem(), Node(Window->MuneTreeView, 2));
  ClickNode(8);
  // Node 8 gives topic 8 + 3 = 11.
  ExpectTopicShown(11);
  ExpectModeOff();
}

// The control's name and the node to select first, or -1 when it is not on a node's page.
class LeftAlone : public HelpModeTest, public ::testing::WithParamInterface<std::pair<const char*, int>> {};

TEST_P(LeftAlone, ByTheModeWhichStaysOn) {
  const auto [name, node] = GetParam();
  QWidget* control = Find(name);
  ASSERT_NE(control, nullptr);
  if (node != -1) ClickNode(node);
  SwitchHelpMode();
  ForgetTopicPage();
  // A click on an information text leaves the mode on and writes no page.
  QTest::mouseClick(control, Qt::LeftButton);
  ExpectModeOn();
  EXPECT_EQ(ShownTopic(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(InformationTexts, LeftAlone,
                         ::testing::Values(std::pair<const char*, int>{"SystemStaticText", 0},
                                           std::pair<const char*, int>{"InetStaticText", 5},
                                           std::pair<const char*, int>{"HistoryStaticText", 7},
                                           std::pair<const char*, int>{"StatusBar1", -1}),
                         [](const auto& info) { return std::string(info.param.first); });

// A check box and the editors that its state enables.
struct OverrideCase {
  const char* Box;
  std::vector<const char*> Editors;
};

void PrintTo(const OverrideCase& c, std::ostream* out) { *out << c.Box; }

class OverrideBox : public HelpModeTest, public ::testing::WithParamInterface<OverrideCase> {};

// The space bar clicks the box, so its click handler runs while the mode is
// on; no mouse-down is involved.
TEST_P(OverrideBox, ClickHandlerIgnoresTheMode) {
  auto* box = Find<QCheckBox>(GetParam().Box);
  ASSERT_NE(box, nullptr);
  ShowPageOf(box);
  // The box starts checked because every setting is on in the registry.
  ASSERT_TRUE(box->isChecked());
  SwitchHelpMode();
  ForgetTopicPage();
  box->setFocus(Qt::TabFocusReason);
  QTest::keyClick(box, Qt::Key_Space);
  // Unchecking disables each editor, and checking again enables them, while the mode stays on.
  EXPECT_FALSE(box->isChecked());
  for (const char* editor : GetParam().Editors) EXPECT_FALSE(Find(editor)->isEnabled()) << editor;
  QTest::keyClick(box, Qt::Key_Space);
  EXPECT_TRUE(box->isChecked());
  for (const char* editor : GetParam().Editors) EXPECT_TRUE(Find(editor)->isEnabled()) << editor;
  ExpectModeOn();
  EXPECT_EQ(ShownTopic(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, OverrideBox,
    ::testing::Values(OverrideCase{"ContigFileAllocSizeCheckBox", {"ContigFileAllocSizeComboBox"}},
                      OverrideCase{"SynchronizationTimeCheckBox", {"SynchronizationTimeCSpinEdit"}},
                      OverrideCase{"EUnitSizeCheckBox", {"VUnitSizeCSpinEdit"}},
                      OverrideCase{"VDefaultTimetoLiveSettingCheckBox", {"VDefaultTimetoLiveSettingCSpinEdit"}},
                      OverrideCase{"ETCPIPWindowSizeCheckBox", {"VTCPIPWindowSizeCSpinEdit"}},
                      OverrideCase{"ServiceTimeOutValue_TIMEOUTCheckBox", {"ServiceTimeOutValue_TIMEOUTCSpinEdit"}},
                      OverrideCase{"ApplicationTimeOutValue_TIMEOUTCheckBox",
                                   {"ApplicationTimeOutValue_TIMEOUTCSpinEdit"}},
                      OverrideCase{"HungApplicationTimeOutValue_TIMEOUTCheckBox",
                                   {"HungApplicationTimeOutValue_TIMEOUTCSpinEdit"}},
                      OverrideCase{"HiGroupCheckBox", {"HiGroupEdit", "TextHiGroupEdit"}}),
    [](const ::testing::TestParamInfo<OverrideCase>& info) { return std::string(info.param.Box); });

// While the mode is on, the pointer over the cluster-size group gives the
// group itself the focus, so that a key then pressed reaches no control of
// it; the Tab key still passes the group by.
TEST_F(HelpModeTest, HoveringTheClusterGroupFocusesTheGroupItself) {
  QGroupBox* group = Window->ContigFileAllocSizeGroupBox;
  QCheckBox* box = Window->ContigFileAllocSizeCheckBox;
  ShowPageOf(group);
  ASSERT_TRUE(box->isChecked());
  SwitchHelpMode();
  ForgetTopicPage();
  // The pointer goes to a point of the group where no control lies.
  QTest::mouseMove(group, AimAt(group));
  // The focus change may come through the event loop, so it is awaited; on failure the name of the
  // widget holding the focus is printed.
  EXPECT_TRUE(QTest::qWaitFor([group] { return QApplication::focusWidget() == group; }))
      << QApplication::focusWidget()->objectName().toStdString();
  // Space goes to whatever holds the focus; the box stays checked, so the key reached no control
  // of the group.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_TRUE(box->isChecked());
  EXPECT_TRUE(Window->ContigFileAllocSizeComboBox->isEnabled());
  ExpectModeOn();
  EXPECT_EQ(ShownTopic(), std::nullopt);

  SwitchHelpMode();
  // With the mode off, 40 Tab presses from this box never land on the group.
  Window->NonCashCheckBox->setFocus(Qt::TabFocusReason);
  for (int i = 0; i < 40; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), group) << "after " << i + 1 << " tabs";
  }
}

// The menu delay and the synchronisation interval show 1, their edits'
// design text, so showing them raised no change event. Help on them, read in
// the first window of the program or after an earlier one had shown other
// values, leaves the shown values for Apply.
class ReadingHelp : public HelpModeTest, public ::testing::WithParamInterface<bool> {
 protected:
  void PrepareProgram() override {
    HelpModeTest::PrepareProgram();
    std::vector<HISTORY_EVENT> events;
    // With true, a first window is created and deleted, so the test's window is the program's
    // second one.
    if (GetParam()) {
      Application->CreateForm(MainWindowForm);
      delete MainWindowForm;
      MainWindowForm = nullptr;
      // MainWindowForm and the main form are cleared after the delete, so neither points at the
      // deleted window.
      Application->MainForm = nullptr;
      DropOptimizations();
    }
    OPTIMIZATION_DATA data = EverySettingOn();
    data.MenuShowDelay = 1;
    // 3600 seconds shows as 1 hour, so both edits show 1, their design text.
    data.SpecialPollInterval = 3600;
    InitHistory(&events);
    ApplySettings(data, HISTORY_KIND_OPTIMIZATION);
    DropOptimizations();
  }
};

TEST_P(ReadingHelp, ChangesNoSetting) {
  TCSpinEdit* delay = Window->StartMenuDelay_DELAYCSpinEdit;
  ShowPageOf(delay);
  // The delay shows 1, which holds as long as the help clicks below change nothing.
  ASSERT_EQ(delay->Text(), "1");
  for (const char* name :
       {"StartMenuDelay_DELAYGroupBox", "StartMenuDelay_DELAYStaticText", "StartMenuDelay_DELAYMSStaticText"}) {
    SCOPED_TRACE(name);
    QWidget* control = Find(name);
    ASSERT_NE(control, nullptr);
    SwitchHelpMode();
    ForgetTopicPage();
    const auto [target, at] = Hit(control, AimAt(control));
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
    // Each part of the delay group gives the delay's topic, 22.
    ExpectTopicShown(22);
    ExpectModeOff();
    EXPECT_EQ(delay->Text(), "1");
  }
  TCSpinEdit* hours = Window->SynchronizationTimeCSpinEdit;
  ShowPageOf(hours);
  ASSERT_EQ(hours->Text(), "1");
  SwitchHelpMode();
  ForgetTopicPage();
  hours->setFocus(Qt::TabFocusReason);
  // The typed digit gives the interval's topic, and the text returns to 1 with no beep counted.
  QTest::keyClick(hours->findChild<QLineEdit*>(), Qt::Key_7);
  ExpectTopicShown(26);
  EXPECT_EQ(hours->Text(), "1");
  EXPECT_EQ(Beeps, 0);

  // The read-back after Apply shows that both values went to the registry unchanged.
  ApplyThroughWindow();
  OPTIMIZATION_DATA stored;
  ReadCurrentSettings(&stored);
  EXPECT_EQ(stored.MenuShowDelay, 1u);
  EXPECT_EQ(stored.SpecialPollInterval, 3600u);
}

INSTANTIATE_TEST_SUITE_P(Windows, ReadingHelp, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           // The two instances are named for the window they run in.
                           return info.param ? "AfterAnEarlierWindow" : "InTheFirstWindow";
                         });

TEST_F(HelpModeTest, MenusWorkInTheMode) {
  SwitchHelpMode();
  // F1 alone, with the mode on, still opens the large help window, and the mode stays on.
  QTest::keyClick(Window, Qt::Key_F1);
  ASSERT_NE(FormHelpBig, nullptr);
  EXPECT_TRUE(FormHelpBig->isVisible());
  ExpectModeOn();
}

}  // namespace
