/*
 * Drives the help viewer (TFormHelpBig) and the popup (TFormHelp) with real mouse and keyboard
 * input over a fifteen-topic help book. HelpWindows::SetUp writes that book into the test
 * machine's program folder, and Viewer and Popup then build their window on it. Viewer tests
 * follow TopicHistory and HistoryIndex through links, Back, Next, Content and Exit, and check that
 * web addresses go to a FakeOpener xdg-open rather than to the page. Popup tests check where it
 * opens against the mouse pointer and the screen edges, and what hides it. A book that cannot be
 * built makes both constructors throw std::out_of_range.
 */
#include "Abouthelp.h"
#include "Bighelp.h"
#include "Fomhelp.h"
#include "MakerAddresses.h"

#include "support/StartedScripts.h"
#include "support/TestMachine.h"

#include <framework/Cursor.h>
#include <framework/HtmlView.h>
#include <framework/MenuBarKeys.h>
#include <framework/Text.h>

#include <QCursor>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using velmora::test::ReadHostFile;
using velmora::test::ScriptsDone;
using velmora::test::TestMachine;
using velmora::test::WriteHostFile;

// Written by HelpWindows::SetUp and passed by name to both window constructors, which look for it
// under Folder().
const char* const kBook = "Help_Test.htm";
// Compared as text with what FakeOpener records from its xdg-open call.
const char* const kWebLink = "http://www.example.test/page.htm";
// Does not begin with the web scheme, so the viewer treats it as a link between topics.
const char* const kMailLink = "mailto:someone@example.test";

// Builds one topic in the marker form the book is split by: the opening Index marker with the
// number and size, then the body, then the closing /Index marker with the same number. The size is
// width then height, as the popup's 300 x 120 for topic 3 shows.
std::string Topic(unsigned n, const std::string& size, const std::string& body) {
  const std::string number = std::to_string(n);
  return "<!--%Index" + number + "&" + size + "%-->" + body + "<!--%/Index" + number + "%-->\n";
}

// The href is written exactly as given, so ClickLink must match it exactly after conversion to
// QString.
std::string Link(const std::string& href, const std::string& text) { return "<p><a href=\"" + href + "\">" + text + "</a></p>"; }

// The full stop keeps each text unique: "This is topic 1." is not found inside "This is topic
// 12.", so Shows(1) never matches topic 12.
std::string TopicText(unsigned n) { return "This is topic " + std::to_string(n) + "."; }

// Topics 0 to 13, each saying which it is. The contents (0) link to 12, 7, 5,
// a topic the book lacks, a web page, a mail address and the local path
// given; 12 links to 7. Topic 3 is sized 300 x 120 for the popup, topic 14
// far larger than any screen.
std::string Book(const std::string& localLink) {
  std::string topics;
  // Fifteen topics, 0 to 14; Link(99) and the contents' Missing link point past them.
  for (unsigned n = 0; n <= 14; ++n) {
    std::string body = "<p>" + TopicText(n) + "</p>";
    if (n == 0)
      body += Link("topic0012", "Twelve") + Link("topic0007", "Seven") + Link("topic0005", "Five") +
              Link("topic0099", "Missing") + Link(kWebLink, "Web page") + Link(kMailLink, "Mail") +
              Link(localLink, "Local");
    if (n == 12) body += Link("topic0007", "Seven");
    // Topic 3 gets 300,120 for the popup tests and topic 14 a size beyond any screen, so the popup
    // must clamp it; every other topic gets 250,90.
    topics += Topic(n, n == 3 ? "300,120" : n == 14 ? "1000000000,2147483647" : "250,90", body);
  }
  // The head with its title is copied into the viewer's page, which the first Viewer test looks
  // for.
  return "<html><head><title>Test help</title></head>\n<body bgcolor=\"#FFFFFF\">\n" + topics + "</body>\n</html>\n";
}

// Processes events while polling for up to five seconds; returns false on timeout.
bool WaitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 5000); }

// Clicks, with the mouse, the link of the page shown whose address is href.
void ClickLink(THtmlView* browser, const std::string& href) {
  QTextDocument* document = browser->document();
  // Walks every fragment of every block, since a link is a character format on a fragment rather
  // than a widget.
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      // Matches the anchor's href against the address as written in the book, converted to
      // QString.
      if (!fragment.charFormat().isAnchor() || fragment.charFormat().anchorHref() != framework::ToQt(href)) continue;
      QTextCursor cursor(document);
      // The cursor goes half way into the fragment, and the click lands on the centre of its
      // cursor rectangle, so it hits the link text itself: a nine-character fragment at 40 puts
      // the cursor at 44.
      cursor.setPosition(fragment.position() + fragment.length() / 2);
      QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, browser->cursorRect(cursor).center());
      // Only the first fragment carrying this address is clicked.
      return;
    }
  }
  // Reached only when no fragment carries the address, so the failure says why nothing happened.
  ADD_FAILURE() << "the page has no link to " << href;
}

// Opens a menu of the window's menu bar and clicks one of its items.
void ChooseMenuItem(QMainWindow* window, QMenu* menu, QAction* item) {
  QMenuBar* bar = window->menuBar();
  // Clicks the centre of the menu's title in the bar, which opens the menu.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
  // The item can only be clicked once the menu is on screen; a failed ASSERT here leaves only this
  // helper, not the calling test.
  ASSERT_TRUE(WaitFor([menu] { return menu->isVisible(); }));
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
}

// Stands in the host's opener of web addresses: an xdg-open first on PATH
// that records the address it is given.
class FakeOpener {
 public:
  // Puts an executable xdg-open in root/bin that writes its first argument to opened.txt.
  explicit FakeOpener(const fs::path& root) : Bin(root / "bin"), Record(root / "opened.txt") {
    fs::create_directories(Bin);
    // The script writes to a .part file and then renames it, so Opened never reads a half-written
    // address.
    WriteHostFile(Bin / "xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + Record.string() + ".part' && mv '" +
                                        Record.string() + ".part' '" + Record.string() + "'\n");
    // owner_all includes the execute permission the shell needs to run the script from PATH.
    fs::permissions(Bin / "xdg-open", fs::perms::owner_all);
    // An unset PATH is kept as empty text, and the destructor puts back that empty text.
    const char* path = std::getenv("PATH");
    OldPath = path == nullptr ? "" : path;
    ::setenv("PATH", (Bin.string() + ":" + OldPath).c_str(), 1);
  }
  // Restores PATH so later tests in the process find the host's own opener.
  ~FakeOpener() { ::setenv("PATH", OldPath.c_str(), 1); }

  // Ready for the next address.
  void Forget() const { fs::remove(Record); }

  // The address opened; empty when nothing was opened within a few seconds.
  std::string Opened() const {
    // Polls up to 100 times at 50 ms, about five seconds, because the record only appears after
    // the separate script has run.
    for (int i = 0; i < 100 && !fs::exists(Record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Empty text means the opener did not run in time.
    return fs::exists(Record) ? ReadHostFile(Record) : std::string();
  }

 private:
  fs::path Bin;
  // Deleted by Forget, so the next Opened waits for a new address instead of returning the old
  // one.
  fs::path Record;
  std::string OldPath;
};

// Writes the test book into a fresh TestMachine; the derived fixtures build their window after
// this SetUp.
class HelpWindows : public ::testing::Test {
 protected:
  // The book must exist before any window is built, since the constructors read it and throw when
  // it cannot be built.
  void SetUp() override { WriteHostFile(Machine.Program / "help" / kBook, Book(LocalLink())); }
  // A Windows-style path with a trailing backslash, as both constructors take it; the viewer's
  // location is this folder plus the page name.
  std::string Folder() const { return Machine.ProgramWinPath() + "help\\"; }
  // A local path, on a drive as Windows writes one, that holds "http://"
  // further on: read as a path it leads to LocalProgram().
  std::string LocalLink() const { return "z:" + (Machine.Root / "x").string() + "/http://m"; }
  fs::path LocalProgram() const { return Machine.Root / "x" / "http:" / "m"; }

  // Each test gets its own machine, so history, error log and files never carry over.
  TestMachine Machine;
};

class Viewer : public HelpWindows {
 protected:
  void SetUp() override {
    HelpWindows::SetUp();
    Window = std::make_unique<TFormHelpBig>(nullptr, "#FFFFFF", Folder().c_str(), kBook);
    // ShowTopic takes the height first and then the width: 600 and 800 give the 800 x 600 frame
    // checked by the tests.
    Window->ShowTopic(0, 600, 800);
    // Waits until the window is on screen before any click is sent to it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
  }

  // The browser's plain text converted back to the book's bytes, so TopicText can be found in it.
  std::string Shown() const { return framework::FromQt(Window->HelpBrouser->toPlainText()); }
  bool Shows(unsigned topic) const { return Shown().find(TopicText(topic)) != std::string::npos; }
  // Clicks the book's link to a topic: 12 gives topic0012 and 99 gives topic0099. The 16 bytes
  // hold "topic", up to ten digits of an unsigned and the zero.
  void Link(unsigned topic) {
    char href[16];
    std::snprintf(href, sizeof href, "topic%04u", topic);
    ClickLink(Window->HelpBrouser, href);
  }
  // ToolButton1 acts as Back and ToolButton2 as Next.
  void Back() { QTest::mouseClick(Window->ToolButton1, Qt::LeftButton); }
  void Next() { QTest::mouseClick(Window->ToolButton2, Qt::LeftButton); }

  // Back and Next as both of their controls show them.
  void ExpectButtons(bool back, bool next) const {
    // Each direction has a tool button and a second button, and both must show the same enabled
    // state.
    EXPECT_EQ(Window->ToolButton1->isEnabled(), back);
    EXPECT_EQ(Window->Button1->isEnabled(), back);
    EXPECT_EQ(Window->ToolButton2->isEnabled(), next);
    EXPECT_EQ(Window->Button2->isEnabled(), next);
  }
  void ExpectHistory(const std::vector<int>& topics, int index) const {
    // TopicHistory lists every step, including topics the book lacks; HistoryIndex is the position
    // of the step shown.
    EXPECT_EQ(Window->TopicHistory, topics);
    EXPECT_EQ(Window->HistoryIndex, index);
  }

  std::unique_ptr<TFormHelpBig> Window;
};

TEST_F(Viewer, FreshOpeningShowsTheContentsAtTheTopLeftCornerWithBackAndNextDisabled) {
  EXPECT_TRUE(Window->isVisible());
  EXPECT_EQ(Window->windowTitle(), u"ZoltHelp");
  // 800 x 600 is the outer frame, as a form's size is.
  ASSERT_NE(Window->frameGeometry().size(), Window->size()) << "no frame to tell apart from the client area";
  EXPECT_EQ(Window->frameGeometry(), QRect(0, 0, 800, 600));
  EXPECT_TRUE(Shows(0));
  // The viewer shows a page written into the help folder, not the book itself.
  EXPECT_EQ(Window->HelpBrouser->LocationURL(), Folder() + "zolttemphelp.htm");
  ExpectButtons(false, false);
  ExpectHistory({0}, 0);
  // The page is the topic in the book's own frame.
  const std::string page = ReadHostFile(Machine.Program / "help" / "zolttemphelp.htm");
  // The book's head is reused, so its title appears in the page.
  EXPECT_NE(page.find("<title>Test help</title>"), std::string::npos);
  EXPECT_NE(page.find(TopicText(0)), std::string::npos);
  // Only the chosen topic is in the page.
  EXPECT_EQ(page.find(TopicText(1)), std::string::npos);
}

TEST_F(Viewer, LinkThenBackThenNext) {
  // Moved and resized by the user: a topic moves the frame back to the
  // corner and keeps its size.
  Window->move(120, 80);
  Window->resize(640, 450);
  // The frame size after the user's resize, which following a link must keep.
  const QSize frame = Window->frameGeometry().size();
  Link(12);
  EXPECT_TRUE(Shows(12));
  // Following a link moves the frame back to 0,0 but keeps the user's size.
  EXPECT_EQ(Window->frameGeometry(), QRect(QPoint(0, 0), frame));
  ExpectButtons(true, false);
  ExpectHistory({0, 12}, 1);

  Back();
  EXPECT_TRUE(Shows(0));
  // After Back, Next is enabled because a step follows the index.
  ExpectButtons(false, true);
  ExpectHistory({0, 12}, 0);

  Next();
  EXPECT_TRUE(Shows(12));
  ExpectButtons(true, false);
  ExpectHistory({0, 12}, 1);
}

TEST_F(Viewer, LinkAfterGoingBackDropsTheTopicsAfterIt) {
  Link(12);
  Link(7);
  EXPECT_TRUE(Shows(7));
  ExpectHistory({0, 12, 7}, 2);
  Back();
  EXPECT_TRUE(Shows(12));
  ExpectButtons(true, true);
  Back();
  EXPECT_TRUE(Shows(0));
  ExpectButtons(false, true);

  // A link from index 0 drops 12 and 7, which followed it, before appending 5, so Next has nothing
  // to go to.
  Link(5);
  EXPECT_TRUE(Shows(5));
  ExpectHistory({0, 5}, 1);
  ExpectButtons(true, false);
  Back();
  EXPECT_TRUE(Shows(0));
  ExpectButtons(false, true);
  Next();
  EXPECT_TRUE(Shows(5));
  ExpectButtons(true, false);
}

TEST_F(Viewer, ContentIsAStepInTheHistoryLikeALink) {
  // Content is tried both from the tool button and from the File menu's item, each from a fresh
  // opening.
  const std::vector<std::pair<const char*, std::function<void(TFormHelpBig*)>>> ways = {
      {"tool button", [](TFormHelpBig* w) { QTest::mouseClick(w->ToolButton3, Qt::LeftButton); }},
      {"menu", [](TFormHelpBig* w) { ChooseMenuItem(w, w->File, w->Content); }},
  };
  for (const auto& [way, content] : ways) {
    SCOPED_TRACE(way);
    // Reopening resets the history to {0}, so each way starts from the same state.
    Window->ShowTopic(0, 600, 800);
    Link(12);
    content(Window.get());
    EXPECT_TRUE(Shows(0));
    // Content appends topic 0 like a link does, instead of jumping back to the first entry.
    ExpectHistory({0, 12, 0}, 2);
    ExpectButtons(true, false);
    Back();
    EXPECT_TRUE(Shows(12));
    ExpectButtons(true, true);
    // From the middle of the history, Content drops what follows.
    content(Window.get());
    EXPECT_TRUE(Shows(0));
    // From index 1, Content drops the 0 that followed and appends a new 0, which gives the same
    // history with index 2 again.
    ExpectHistory({0, 12, 0}, 2);
    ExpectButtons(true, false);
  }
}

TEST_F(Viewer, WebLinkGoesToTheSystemBrowserAndLeavesPageAndHistory) {
  // Replaces the host opener on PATH for the life of this object.
  FakeOpener opener(Machine.Root);
  const std::string location = Window->HelpBrouser->LocationURL();
  ClickLink(Window->HelpBrouser, kWebLink);
  // Opened waits for the fake opener's record, so this also checks that it ran.
  EXPECT_EQ(opener.Opened(), kWebLink);
  EXPECT_TRUE(Shows(0));
  // The web click leaves the location of the page shown unchanged.
  EXPECT_EQ(Window->HelpBrouser->LocationURL(), location);
  // A web link adds no step to the history.
  ExpectHistory({0}, 0);
  ExpectButtons(false, false);
  // Links between topics are still followed by the viewer.
  Link(12);
  EXPECT_TRUE(Shows(12));
}

TEST_F(Viewer, OnlyAnAddressThatBeginsWithTheWebSchemeGoesToTheSystemBrowser) {
  FakeOpener opener(Machine.Root);
  const fs::path ran = Machine.Root / "ran.txt";
  // A script at the path the local link names touches ran.txt if anything starts it.
  WriteHostFile(LocalProgram(), "#!/bin/sh\ntouch '" + ran.string() + "'\n");
  fs::permissions(LocalProgram(), fs::perms::owner_all);
  // Any other address is a link between topics, whose last four characters
  // give the topic: none here, so the contents once more.
  for (const std::string& href : {LocalLink(), std::string(kMailLink)}) {
    SCOPED_TRACE(href);
    ClickLink(Window->HelpBrouser, href);
    EXPECT_TRUE(Shows(0));
    // Back is enabled because each click added a step.
    ExpectButtons(true, false);
  }
  // Two more steps of topic 0 after the first.
  ExpectHistory({0, 0, 0}, 2);
  // A web address, in any case, goes to the browser and is no step.
  ClickLink(Window->HelpBrouser, kWebLink);
  EXPECT_EQ(opener.Opened(), kWebLink);
  // Removes the record, so the next Opened waits for the new address.
  opener.Forget();
  // An upper-case scheme also reaches the opener, so the scheme is matched without regard to case.
  Window->HelpBrouser->Navigate("HTTP://WWW.EXAMPLE.TEST/");
  EXPECT_EQ(opener.Opened(), "HTTP://WWW.EXAMPLE.TEST/");
  EXPECT_TRUE(Shows(0));
  // Neither web address added a step.
  ExpectHistory({0, 0, 0}, 2);
  // The program at the local path was never started: it would have been
  // started before its link's click returned, and would have run by the
  // time that no started program runs any more.
  EXPECT_TRUE(ScriptsDone(Machine.Root));
  // ran.txt would exist had the local program been started.
  EXPECT_FALSE(fs::exists(ran));
}

TEST_F(Viewer, TopicTheBookLacksKeepsThePageAndStillCountsAsAStep) {
  // 99 is not in the book.
  Link(99);
  EXPECT_TRUE(Shows(0));
  // The missing topic is still stored as a step, while topic 0 stays shown.
  ExpectHistory({0, 99}, 1);
  ExpectButtons(true, false);
  const std::vector<std::string> log = Machine.ErrorLogEntries();
  ASSERT_EQ(log.size(), 1u);
  // The miss is reported once in the error log, with the number that was asked for.
  EXPECT_NE(log[0].find("Error Help: Not Found Index-99"), std::string::npos);
  // The viewer's own navigation that did not happen is still awaited.
  EXPECT_TRUE(Window->PassNextNavigation);

  Back();
  EXPECT_TRUE(Shows(0));
  ExpectButtons(false, true);
  // Back from the missing step shows topic 0 and enables Next towards 99.
  ExpectHistory({0, 99}, 0);
}

TEST_F(Viewer, ExitHidesTheViewerAndTheNextOpeningStartsAfresh) {
  Link(12);
  Link(7);
  // Exit through the File menu, after two steps.
  ChooseMenuItem(Window.get(), Window->File, Window->Exit);
  // Hiding may need event processing, so it is awaited.
  EXPECT_TRUE(WaitFor([this] { return !Window->isVisible(); }));

  // Opening again starts a fresh history and puts the frame back at 0,0 in 800 x 600.
  Window->ShowTopic(0, 600, 800);
  EXPECT_TRUE(Window->isVisible());
  // The wait gives the window system time to apply the geometry. Its result is ignored so that the
  // EXPECT after it reports the actual frame.
  WaitFor([this] { return Window->frameGeometry() == QRect(0, 0, 800, 600); });
  EXPECT_EQ(Window->frameGeometry(), QRect(0, 0, 800, 600));
  EXPECT_TRUE(Shows(0));
  ExpectHistory({0}, 0);
  ExpectButtons(false, false);

  // Opening it again while it is shown, moved and resized, starts afresh as
  // well.
  Link(12);
  Window->move(120, 80);
  Window->resize(640, 450);
  // ShowTopic on a shown, moved and resized window resets geometry and history just as after Exit.
  Window->ShowTopic(0, 600, 800);
  EXPECT_TRUE(Window->isVisible());
  WaitFor([this] { return Window->frameGeometry() == QRect(0, 0, 800, 600); });
  EXPECT_EQ(Window->frameGeometry(), QRect(0, 0, 800, 600));
  ExpectHistory({0}, 0);
  ExpectButtons(false, false);
}

// The viewer's menu bar takes the keyboard as the main window's does: F10 or
// Alt selects File, Right and Left move, Down opens, Esc goes back.
TEST_F(Viewer, TheMenusAreReachedFromTheKeyboard) {
  // Key presses go to the active window, so the test waits for activation first.
  Window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
  // The keyboard handling of the bar is a MenuBarKeys object found among the menu bar's children.
  auto* keys = Window->MainMenu1->findChild<framework::MenuBarKeys*>();
  ASSERT_NE(keys, nullptr);
  // Keys go to the window's native handle rather than to a particular widget.
  const auto press = [this](Qt::Key key) { QTest::keyClick(Window->windowHandle(), key); };
  Link(12);
  ASSERT_TRUE(Shows(12));
  // Remembered so the test can check that leaving the menu bar with Esc gives focus back to it.
  QWidget* focused = QApplication::focusWidget();
  ASSERT_NE(focused, nullptr);
  // Alt alone selects the first menu, File, without opening it.
  press(Qt::Key_Alt);
  EXPECT_EQ(keys->Selected(), Window->File->menuAction());
  press(Qt::Key_Right);
  EXPECT_EQ(keys->Selected(), Window->Information->menuAction());
  // Down opens Information with its first item, About, active.
  press(Qt::Key_Down);
  ASSERT_EQ(QApplication::activePopupWidget(), Window->Information);
  EXPECT_EQ(Window->Information->activeAction(), Window->About);
  // The first Esc closes the menu but keeps its title selected; the second leaves the bar.
  press(Qt::Key_Escape);
  EXPECT_EQ(keys->Selected(), Window->Information->menuAction());
  press(Qt::Key_Escape);
  EXPECT_EQ(keys->Selected(), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), focused);
  // File's Content, from the keyboard, is a step like a link.
  press(Qt::Key_F10);
  press(Qt::Key_Down);
  ASSERT_EQ(QApplication::activePopupWidget(), Window->File);
  EXPECT_EQ(Window->File->activeAction(), Window->Content);
  // Return chooses Content, which closes the menu and adds topic 0 as a step.
  press(Qt::Key_Return);
  EXPECT_TRUE(Shows(0));
  ExpectHistory({0, 12, 0}, 2);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(Viewer, AboutBoxShowsTheViewerAndOpensTheMakersWebSite) {
  FakeOpener opener(Machine.Root);
  // Set inside the timer, so the test can tell whether the box was ever seen.
  bool seen = false;
  std::string opened;
  // Queued to run once events are processed after the menu click opens the modal box. It checks
  // and closes the box, and seen is already true when ChooseMenuItem returns.
  QTimer::singleShot(0, [&] {
    TFormHelpAbout* box = FormHelpAbout;
    // FormHelpAbout is null or never shown: the failure is recorded and any modal window is
    // closed, so the test does not hang.
    if (box == nullptr || !WaitFor([box] { return box->isVisible(); })) {
      ADD_FAILURE() << "no About box is shown";
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
      return;
    }
    seen = true;
    EXPECT_TRUE(box->isModal());
    EXPECT_EQ(box->parentWidget(), Window.get());
    EXPECT_EQ(box->windowTitle(), u"About");
    EXPECT_EQ(box->StaticText6->text(), u"ZoltHelp");
    EXPECT_TRUE(box->StaticText6->font().bold());
    EXPECT_EQ(box->StaticText4->text(), u"Version 1.4");
    EXPECT_EQ(box->StaticText7->text(), u"Ostrand");
    EXPECT_TRUE(box->StaticText7->font().bold());
    // The link text is the maker's web site as MakerAddresses.h gives it.
    EXPECT_EQ(framework::FromQt(box->StaticText1->text()), maker::WebSite);
    EXPECT_TRUE(box->StaticText1->font().underline());
    EXPECT_EQ(framework::ControlCursor(box->StaticText1), crHandPoint);
    QTest::mouseClick(box->StaticText1, Qt::LeftButton);
    // The address handed to the fake opener; clicking the link leaves the box open.
    opened = opener.Opened();
    EXPECT_TRUE(box->isVisible());
    // OK closes the box and ends its modal state.
    QTest::mouseClick(box->OK, Qt::LeftButton);
  });
  ChooseMenuItem(Window.get(), Window->Information, Window->About);
  EXPECT_TRUE(seen);
  EXPECT_EQ(opened, maker::WebSite);
  // Closing the box clears FormHelpAbout.
  EXPECT_EQ(FormHelpAbout, nullptr);
  EXPECT_TRUE(Window->isVisible());
}

class Popup : public HelpWindows {
 protected:
  void SetUp() override {
    HelpWindows::SetUp();
    // The colour passed here reappears as the page's bgcolor.
    Window = std::make_unique<TFormHelp>(nullptr, "#FEF2A0", Folder().c_str(), kBook);
  }
  // The popup opens at the mouse pointer, so the pointer is moved first; the height comes before
  // the width.
  void ShowAt(QPoint pointer, unsigned topic, int height, int width) {
    QCursor::setPos(pointer);
    Window->ShowTopic(topic, height, width);
  }
  std::string Shown() const { return framework::FromQt(Window->WebBrowser1->toPlainText()); }

  std::unique_ptr<TFormHelp> Window;
};

TEST_F(Popup, OpensAtTheMousePointerInTheTopicsSizeOrTheSizeGiven) {
  struct Case {
    int Height, Width;
    QSize Size;
  };
  // Height and width of 0,0 take the topic's own 300 x 120; 50,80 gives height 50 and width 80, an
  // 80 x 50 window.
  for (const Case& c : {Case{0, 0, QSize(300, 120)}, Case{50, 80, QSize(80, 50)}}) {
    SCOPED_TRACE(c.Width);
    ShowAt(QPoint(200, 150), 3, c.Height, c.Width);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    // The top-left corner is the pointer's position.
    EXPECT_EQ(Window->geometry(), QRect(QPoint(200, 150), c.Size));
    // The browser's border lies outside the window on every side.
    EXPECT_EQ(Window->WebBrowser1->geometry(), QRect(-4, -14, c.Size.width() + 12, c.Size.height() + 28));
    EXPECT_NE(Shown().find(TopicText(3)), std::string::npos);
    // None of the text lies under the hidden border.
    const QRect first = Window->WebBrowser1->cursorRect(QTextCursor(Window->WebBrowser1->document()));
    const QPoint start = Window->WebBrowser1->viewport()->mapTo(Window.get(), first.topLeft());
    EXPECT_GE(start.x(), 0);
    EXPECT_GE(start.y(), 0);
    // Hidden so the next case opens anew.
    Window->hide();
  }
  EXPECT_EQ(Window->windowTitle(), u"ZoltHelp");
  EXPECT_TRUE(Window->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(Window->windowFlags() & Qt::WindowStaysOnTopHint);
  // Without tab focus, the browser cannot take the keyboard focus through Tab.
  EXPECT_FALSE(Window->WebBrowser1->focusPolicy() & Qt::TabFocus);
  const std::string page = ReadHostFile(Machine.Program / "help" / "zolttemphelp.htm");
  // The page written for the popup carries the colour given to the constructor.
  EXPECT_NE(page.find("bgcolor=\"#FEF2A0\""), std::string::npos);
}

TEST_F(Popup, StaysInsideTheScreenNearItsEdges) {
  // The available geometry leaves out task bars, so the popup is held to the area windows may
  // cover.
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // QRect's right and bottom are the last pixels inside, so adding one gives the first pixels
  // outside.
  const int right = area.right() + 1;
  const int bottom = area.bottom() + 1;
  struct Case {
    const char* Name;
    QPoint Pointer;
    unsigned Topic;
    int Height, Width;
    QRect Expected;
  };
  // Near the right edge, for example, a pointer at right - 50 with a 300 wide topic would stick
  // out by 250 px. The popup therefore moves left to right - 300 and keeps its y of 150.
  const Case cases[] = {
      {"room enough", QPoint(right - 300, bottom - 120), 3, 0, 0, QRect(right - 300, bottom - 120, 300, 120)},
      {"near the right edge", QPoint(right - 50, 150), 3, 0, 0, QRect(right - 300, 150, 300, 120)},
      {"near the bottom edge", QPoint(200, bottom - 10), 3, 0, 0, QRect(200, bottom - 120, 300, 120)},
      {"in the bottom right corner", QPoint(right - 1, bottom - 1), 3, 0, 0,
       QRect(right - 300, bottom - 120, 300, 120)},
      {"size given near the edge", QPoint(right - 20, 40), 3, 50, 80, QRect(right - 80, 40, 80, 50)},
      {"topic larger than the screen", QPoint(right - 50, bottom - 50), 14, 0, 0, area},
      {"size given larger than the screen", QPoint(200, 150), 3, INT_MAX, INT_MAX, area},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ShowAt(c.Pointer, c.Topic, c.Height, c.Width);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    EXPECT_EQ(Window->geometry(), c.Expected);
    // The hidden border keeps the same offsets at every size.
    EXPECT_EQ(Window->WebBrowser1->geometry(),
              QRect(-4, -14, c.Expected.width() + 12, c.Expected.height() + 28));
    EXPECT_NE(Shown().find(TopicText(c.Topic)), std::string::npos);
    Window->hide();
  }
}

TEST_F(Popup, AClickIntoItHidesIt) {
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    // KeepOnClick decides whether a click into the popup leaves it shown.
    Window->KeepOnClick = keep;
    ShowAt(QPoint(40, 60), 3, 0, 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    // A point inside the 300 x 120 topic.
    QTest::mouseClick(Window->WebBrowser1->viewport(), Qt::LeftButton, {}, QPoint(100, 60));
    // The popup is visible afterwards exactly when KeepOnClick is set.
    EXPECT_EQ(Window->isVisible(), keep);
  }
}

TEST_F(Popup, LosingTheActivationHidesIt) {
  ShowAt(QPoint(40, 60), 3, 0, 0);
  // The popup must be active before another window can take the activation from it.
  ASSERT_TRUE(WaitFor([this] { return Window->isActiveWindow(); }));
  QWidget other;
  other.resize(200, 100);
  other.show();
  // Activating another window is what hides the popup.
  other.activateWindow();
  EXPECT_TRUE(WaitFor([this] { return !Window->isVisible(); }));
}

TEST_F(Popup, TopicTheBookLacksShowsNothing) {
  ShowAt(QPoint(40, 60), 3, 0, 0);
  // Shown once and then hidden, so topic 3's text and geometry are what must survive.
  Window->hide();
  const QRect before = Window->geometry();
  // Topic 99 is not in the book, and the pointer is in a different place.
  ShowAt(QPoint(300, 300), 99, 0, 0);
  EXPECT_FALSE(Window->isVisible());
  // Nothing was moved or resized, and the old topic is still loaded.
  EXPECT_EQ(Window->geometry(), before);
  EXPECT_NE(Shown().find(TopicText(3)), std::string::npos);
}

TEST_F(HelpWindows, BookThatCannotBeBuiltFailsBothWindows) {
  const std::vector<std::pair<const char*, std::string>> books = {
      {"missing", ""},
      {"no body end", "<html><body>" + Topic(0, "250,90", "<p>Zero</p>") + "</html>"},
  };
  // The missing book is left unwritten; the other book has no closing body tag.
  for (const auto& [name, bytes] : books) {
    SCOPED_TRACE(name);
    const std::string file = std::string("Help_") + name + ".htm";
    if (!bytes.empty()) WriteHostFile(Machine.Program / "help" / file, bytes);
    // Both constructors throw std::out_of_range; they are built as temporaries, so nothing stays
    // around.
    EXPECT_THROW(TFormHelp(nullptr, "#FEF2A0", Folder().c_str(), file.c_str()), std::out_of_range);
    EXPECT_THROW(TFormHelpBig(nullptr, "#FFFFFF", Folder().c_str(), file.c_str()), std::out_of_range);
  }
}

}  // namespace
