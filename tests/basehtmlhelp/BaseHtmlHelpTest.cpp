/*
 * These tests cover BaseHtmlHelp, which reads a help book from a folder and splits it into topics
 * marked "<!--%IndexN&W,H%-->" and "<!--%/IndexN%-->", then adds a closing no-topic entry.
 * MakeTopicPage picks an entry by number and writes zolttemphelp.htm into the same folder. In
 * popup mode it writes the book's head with colour and script attributes added to the body tag; in
 * mode 1 it writes the whole book with only its body replaced. Parse errors and unknown numbers go
 * to the error log. HtmlPage does the body-tag search, skipping any tag that sits inside a comment
 * or a script.
 */
#include "BaseHtmlHelp/BaseHtmlHelp.h"
#include "BaseHtmlHelp/HtmlPage.h"

#include "support/TestMachine.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

using velmora::test::ReadHostFile;
using velmora::test::TestMachine;
using velmora::test::WriteHostFile;

// Every log entry, once its date line is removed, starts with this text and a number; the tests
// below see 98 for a syntax error, 139 for a number not found, and 223 for a missing book.
const std::string kLogSource = "secondary\\BaseHtmlHelp\\BaseHtmlHelp line ";
// A popup page gets this text right after its body tag, and a "</font>" just before its body end.
const std::string kHeadEnd = "<script>function f(){return false;} document.oncontextmenu=f;</script><font size=-1>";
// Text of the extra entry that follows the last topic.
const std::string kNoTopic = "No Help topic is associated with this item.";

// Topic(1, "200,40", "<p>One</p>") gives "<!--%Index1&200,40%--><p>One</p><!--%/Index1%-->"; an
// entry's text keeps the start marker but drops the end marker.
std::string Topic(unsigned n, const std::string& size, const std::string& body) {
  const std::string number = std::to_string(n);
  return "<!--%Index" + number + "&" + size + "%-->" + body + "<!--%/Index" + number + "%-->";
}

// A book whose body holds the given topics.
std::string Book(const std::string& topics) {
  return "<html><head><title>Help</title></head>\n<body text=\"#000000\">\n" + topics + "\n</body>\n</html>\n";
}

// Copies exactly Length bytes starting at Buffer.
std::string TextOf(const BaseHtmlHelp::IndexHelp& entry) { return std::string(entry.Text.Buffer, entry.Text.Length); }

// A log entry without its 24-character date line and the line end after it.
std::string AfterDateLine(const std::string& entry) {
  // The date line is 24 characters, so the first CRLF must be at 24; substr(26) also skips those
  // two line-end bytes.
  EXPECT_EQ(entry.find("\r\n"), 24u);
  return entry.substr(26);
}

// Each test gets a fresh TestMachine, so both the help folder and the error log start out empty.
class HelpBook : public ::testing::Test {
 protected:
  // Writes the book into the help folder and builds it.
  std::unique_ptr<BaseHtmlHelp> Open(const std::string& bytes) {
    WriteHostFile(Machine.Program / "help" / "Help_English.htm", bytes);
    // The folder is passed in Windows form, ending in a backslash; the c_str pointer lives only
    // until this statement ends.
    return std::make_unique<BaseHtmlHelp>("Help_English.htm", Folder().c_str());
  }
  std::string Folder() const { return Machine.ProgramWinPath() + "help\\"; }
  // Host path of the one page file that every MakeTopicPage call writes.
  fs::path PageFile() const { return Machine.Program / "help" / "zolttemphelp.htm"; }
  std::vector<std::string> Log() const {
    std::vector<std::string> entries;
    for (const std::string& entry : Machine.ErrorLogEntries()) entries.push_back(AfterDateLine(entry));
    return entries;
  }
  TestMachine Machine;
};

// The topics are written in the order 0, 2, 1 but are stored by number; the width "007" reads as
// 7, and the no-topic entry gets the size 235 by 23.
TEST_F(HelpBook, ThreeTopicsGiveFourEntriesAndTheNoTopicEntryLast) {
  const std::string t0 = Topic(0, "300,120", "<p>Contents</p>");
  const std::string t1 = Topic(1, "200,40", "<p>One</p>");
  const std::string t2 = Topic(2, "007,0", "<p>Two</p>");
  auto book = Open(Book(t0 + "\n" + t2 + "\n" + t1));

  ASSERT_EQ(book->Topics.size(), 4u);
  const std::string withoutEndMarker[] = {t0.substr(0, t0.find("<!--%/")), t1.substr(0, t1.find("<!--%/")),
                                         t2.substr(0, t2.find("<!--%/"))};
  const int32_t sizes[][2] = {{300, 120}, {200, 40}, {7, 0}, {235, 23}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(TextOf(book->Topics[i]), i < 3 ? withoutEndMarker[i] : kNoTopic) << i;
    EXPECT_EQ(book->Topics[i].Width, sizes[i][0]) << i;
    EXPECT_EQ(book->Topics[i].Height, sizes[i][1]) << i;
  }
  EXPECT_TRUE(book->Source.empty());
  EXPECT_TRUE(Log().empty());

  // The first number past the entries is not found; the no-topic entry itself is.
  EXPECT_EQ(book->MakeTopicPage(4, 0, "#FEF2A0"), nullptr);
  EXPECT_FALSE(fs::exists(PageFile()));
  EXPECT_EQ(Log(), std::vector<std::string>{kLogSource + "139: Error Help: Not Found Index-4"});

  // Both 3 and all-ones pick the no-topic entry; the page is removed first to show that each call
  // writes it again.
  for (unsigned last : {3u, 0xFFFFFFFFu}) {
    fs::remove(PageFile());
    EXPECT_EQ(book->MakeTopicPage(last, 0, "#FEF2A0"), &book->Topics[3]) << last;
    EXPECT_NE(ReadHostFile(PageFile()).find(kNoTopic), std::string::npos) << last;
  }
  EXPECT_EQ(book->MakeTopicPage(1, 0, "#FEF2A0"), &book->Topics[1]);
  EXPECT_NE(ReadHostFile(PageFile()).find("<p>One</p>"), std::string::npos);
  EXPECT_EQ(book->Page, book->PagePath);
}

// Number 2 is missing, so topic 3 is never read and the no-topic entry takes index 2.
TEST_F(HelpBook, TopicsEndAtTheFirstMissingNumber) {
  auto book = Open(Book(Topic(0, "10,10", "a") + Topic(1, "20,20", "b") + Topic(3, "30,30", "d")));
  ASSERT_EQ(book->Topics.size(), 3u);
  EXPECT_EQ(TextOf(book->Topics[2]), kNoTopic);
  EXPECT_EQ(book->MakeTopicPage(2, 0, "#FFFFFF"), &book->Topics[2]);
  EXPECT_EQ(book->MakeTopicPage(3, 0, "#FFFFFF"), nullptr);
  EXPECT_EQ(Log(), std::vector<std::string>{kLogSource + "139: Error Help: Not Found Index-3"});
}

// Each case overwrites the same book file and builds it again; across all cases nothing is logged,
// so the ignored markers are skipped without any error.
TEST_F(HelpBook, MarkersCountOnlyAsWrittenWhereverTheyStand) {
  const std::string zero = Topic(0, "1,1", "a");
  // Topic 0's stored text: the start marker and the body, with no end marker.
  const std::string zeroText = "<!--%Index0&1,1%-->a";
  const struct {
    const char* Name;
    std::string Body;
    std::vector<std::string> Texts;  // the topics' texts; the no-topic entry follows
  } cases[] = {
      {"a number with a leading zero is another number", zero + "<!--%Index01&2,2%-->b<!--%/Index1%-->", {zeroText}},
      {"a longer number is another number", zero + Topic(10, "5,5", "ten"), {zeroText}},
      {"the first start marker of a number counts", zero + Topic(0, "2,2", "b"), {zeroText}},
      {"an end marker before the start is passed over", "<!--%/Index0%-->" + zero, {zeroText}},
      {"a marker inside a cut-off marker", "<!--%Index" + zero, {zeroText}},
      {"an end marker of another number stays in the topic",
       zero + "<!--%Index1&1,1%-->b<!--%/Index01%-->c<!--%/Index1%-->",
       {zeroText, "<!--%Index1&1,1%-->b<!--%/Index01%-->c"}},
      {"topics in any order", Topic(2, "3,3", "c") + Topic(1, "2,2", "b") + zero,
       {zeroText, "<!--%Index1&2,2%-->b", "<!--%Index2&3,3%-->c"}},
  };
  for (const auto& c : cases) {
    auto book = Open(Book(c.Body));
    ASSERT_EQ(book->Topics.size(), c.Texts.size() + 1) << c.Name;
    for (size_t i = 0; i < c.Texts.size(); ++i) EXPECT_EQ(TextOf(book->Topics[i]), c.Texts[i]) << c.Name << " " << i;
    EXPECT_EQ(TextOf(book->Topics.back()), kNoTopic) << c.Name;
  }
  EXPECT_TRUE(Log().empty());
}

// A bad marker on topic 1 stops the parse: topic 0 is kept, topic 2 is dropped, and no no-topic
// entry is added. So all-ones picks topic 0, and number 1 is logged as a syntax error and then as
// Not Found.
TEST(HelpBookMarkers, MalformedMarkerKeepsEarlierTopicsWithoutTheNoTopicEntry) {
  const std::string good = Topic(0, "10,20", "zero");
  const struct {
    const char* name;
    std::string topic1;
  } cases[] = {
      {"height not a number", Topic(1, "10,2x", "one")},
      {"height empty", Topic(1, "10,", "one")},
      {"width signed", Topic(1, "-10,20", "one")},
      {"width empty", Topic(1, ",20", "one")},
      {"no comma", Topic(1, "1020", "one")},
      {"no end marker", "<!--%Index1&10,20%-->one"},
      {"marker not closed", "<!--%Index1&10,20-->one<!--%/Index1-->"},
  };
  for (const auto& c : cases) {
    // A separate machine for each case keeps its log down to just that case's two entries.
    TestMachine machine;
    WriteHostFile(machine.Program / "help" / "book.htm", Book(good + c.topic1 + Topic(2, "1,1", "two")));
    BaseHtmlHelp book("book.htm", (machine.ProgramWinPath() + "help\\").c_str());
    ASSERT_EQ(book.Topics.size(), 1u) << c.name;
    EXPECT_EQ(TextOf(book.Topics[0]), "<!--%Index0&10,20%-->zero") << c.name;
    EXPECT_EQ(book.MakeTopicPage(0xFFFFFFFF, 0, "#FFFFFF"), &book.Topics[0]) << c.name;
    EXPECT_EQ(book.MakeTopicPage(1, 0, "#FFFFFF"), nullptr) << c.name;
    const auto entries = machine.ErrorLogEntries();
    ASSERT_EQ(entries.size(), 2u) << c.name;
    EXPECT_EQ(AfterDateLine(entries[0]), kLogSource + "98: Error Help: syntax error: index-1") << c.name;
    EXPECT_EQ(AfterDateLine(entries[1]), kLogSource + "139: Error Help: Not Found Index-1") << c.name;
  }
}

// With no entries at all, all-ones finds nothing and only the syntax error is logged, with no Not
// Found entry after it.
TEST_F(HelpBook, MalformedFirstMarkerLeavesNoEntryAndTheLastEntryIsNone) {
  auto book = Open(Book(Topic(0, "wide,20", "zero")));
  EXPECT_TRUE(book->Topics.empty());
  EXPECT_EQ(book->MakeTopicPage(0xFFFFFFFF, 0, "#FFFFFF"), nullptr);
  EXPECT_FALSE(fs::exists(PageFile()));
  EXPECT_EQ(Log(), std::vector<std::string>{kLogSource + "98: Error Help: syntax error: index-0"});
}

// Popup mode: the attributes go in straight after "<Body", before "link=blue". The CRLFs around
// the topic are dropped, and "</font>" goes before "</BODY>". Page records the path it wrote to.
TEST_F(HelpBook, PopupPageBytes) {
  auto book = Open("<HTML><Body link=blue>\r\n<!--%Index0&120,30%-->Hi<!--%/Index0%-->\r\n</BODY></HTML>");
  BaseHtmlHelp::IndexHelp* entry = book->MakeTopicPage(0, 0, "#FEF2A0");
  ASSERT_EQ(entry, &book->Topics[0]);
  EXPECT_EQ(ReadHostFile(PageFile()),
            "<HTML><Body bgcolor=\"#FEF2A0\" scroll=\"no\" style=\"cursor:default;\" link=blue>" + kHeadEnd +
                "<!--%Index0&120,30%-->Hi</font></BODY></HTML>");
  const StringXP<char> path = book->GetPagePath();
  EXPECT_EQ(std::string(path.Buffer, path.Length), Folder() + "zolttemphelp.htm");
  EXPECT_EQ(book->Page, Folder() + "zolttemphelp.htm");
}

// The first popup builds Head and sets BodyTagDone. Later calls in modes 0, 2 and 255 reuse Head
// unchanged and ignore the new colour.
TEST_F(HelpBook, FirstPopupColourIsKeptForLaterPages) {
  auto book = Open(Book(Topic(0, "1,1", "a") + Topic(1, "1,1", "b")));
  const std::string attributes = " bgcolor=\"#FEF2A0\" scroll=\"no\" style=\"cursor:default;\"";
  EXPECT_FALSE(book->BodyTagDone);
  book->MakeTopicPage(0, 0, "#FEF2A0");
  EXPECT_TRUE(book->BodyTagDone);
  const std::string head = book->Head;
  // The newline after "</head>" is kept, while the one after the body tag is not.
  EXPECT_EQ(head, "<html><head><title>Help</title></head>\n<body" + attributes + " text=\"#000000\">" + kHeadEnd);

  for (BYTE mode : {BYTE{0}, BYTE{2}, BYTE{255}}) {
    book->MakeTopicPage(1, mode, "#123456");
    EXPECT_EQ(book->Head, head) << int(mode);
    const std::string page = ReadHostFile(PageFile());
    EXPECT_EQ(page.find("#123456"), std::string::npos) << int(mode);
    EXPECT_EQ(page.rfind(head, 0), 0u) << int(mode);
  }
}

// Only the book's first visible body tag gets the attributes; the topic's own BODY tags pass
// through untouched.
TEST_F(HelpBook, TopicHoldingABodyTagDoesNotDisturbThePopup) {
  const std::string topic = Topic(0, "50,60", "<BODY bgcolor=red>x</BODY>");
  auto book = Open("<html><body>" + topic + "</body></html>");
  book->MakeTopicPage(0, 0, "#FEF2A0");
  EXPECT_EQ(ReadHostFile(PageFile()), "<html><body bgcolor=\"#FEF2A0\" scroll=\"no\" style=\"cursor:default;\">" +
                                          kHeadEnd + topic.substr(0, topic.find("<!--%/")) + "</font></body></html>");
}

// Mode 1 writes the book as it is, with everything between the body tag and "</body>" replaced by
// the topic. No attributes or kHeadEnd are added, BodyTagDone stays false, and the colour may be
// null.
TEST_F(HelpBook, BookFramePageIsTheWholeBookWithItsBodyReplaced) {
  const std::string frame = "<html><head><title>Help</title></head><BODY bgcolor=white>";
  auto book = Open(frame + Topic(0, "1,1", "zero") + Topic(1, "1,1", "one") + "</BODY></html>");
  ASSERT_EQ(book->MakeTopicPage(1, 1, "#FEF2A0"), &book->Topics[1]);
  EXPECT_EQ(ReadHostFile(PageFile()), frame + "<!--%Index1&1,1%-->one</BODY></html>");
  EXPECT_FALSE(book->BodyTagDone);
  EXPECT_TRUE(book->Source.empty());
  EXPECT_EQ(book->Page, book->PagePath);

  // The frame is read again for every page.
  WriteHostFile(Machine.Program / "help" / "Help_English.htm", "<html><body>old</body><i>new frame</i></html>");
  book->MakeTopicPage(0, 1, nullptr);
  // The rewritten book is what gets used: "old" is replaced and the text after "</body>" is kept.
  EXPECT_EQ(ReadHostFile(PageFile()), "<html><body><!--%Index0&1,1%-->zero</body><i>new frame</i></html>");
}

TEST_F(HelpBook, MissingBookIsLoggedAndThrowsOutOfRange) {
  fs::create_directories(Machine.Program / "help");
  // The constructor throws std::out_of_range and logs one 223 entry that names the book's full
  // Windows path.
  EXPECT_THROW(BaseHtmlHelp("Help_Deutsch.htm", Folder().c_str()), std::out_of_range);
  const std::string message = "Файл " + Folder() + "Help_Deutsch.htm не был найден";
  EXPECT_EQ(Log(), std::vector<std::string>{kLogSource + "223: " + message});
}

// Each of these books has no "</body>" outside comments and scripts. A "</body>" that follows a
// NUL byte counts as missing too. All of them throw without logging anything.
TEST_F(HelpBook, BookWithoutBodyEndOutsideCommentsAndScriptsThrowsOutOfRange) {
  const std::string cases[] = {
      "",
      "<html><body>" + Topic(0, "1,1", "a") + "</html>",
      "<html><body>a<!-- </body> --></html>",
      "<html><body>a<script> '</body>' </script></html>",
      std::string("<html><body>a", 13) + std::string(1, '\0') + "</body></html>",
  };
  for (const std::string& bytes : cases) {
    EXPECT_THROW(Open(bytes), std::out_of_range) << bytes;
  }
  EXPECT_TRUE(Log().empty());
}

// A read-only page file is left as it was, yet both modes still return their entry and log
// nothing.
TEST_F(HelpBook, UnwritablePageFileKeepsThePreviousPageAndReportsNothing) {
  auto book = Open(Book(Topic(0, "1,1", "zero") + Topic(1, "1,1", "one")));
  book->MakeTopicPage(0, 0, "#FEF2A0");
  const std::string previous = ReadHostFile(PageFile());
  fs::permissions(PageFile(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  EXPECT_EQ(book->MakeTopicPage(1, 0, "#FEF2A0"), &book->Topics[1]);
  EXPECT_EQ(book->MakeTopicPage(1, 1, "#FEF2A0"), &book->Topics[1]);
  EXPECT_EQ(ReadHostFile(PageFile()), previous);
  EXPECT_EQ(book->Page, book->PagePath);
  EXPECT_TRUE(Log().empty());
}

// Positions are byte indexes: tag is where the opening "<" stands, start is just past its ">", and
// end is where the closing tag's "<" stands; -1 means not found.
struct BodyCase {
  const char* name;
  std::string text;
  int tag, start, end;
  std::string body;
};

// Take "<h><body bgcolor=\"red\" text=blue>ab</body>": the tag starts at 3 and is 30 bytes long,
// so start is 33, and "ab" makes end 35.
TEST(HtmlPageSearch, BodyTagsOutsideCommentsAndScripts) {
  const BodyCase cases[] = {
      {"upper case", "<BODY>x</BODY>", 0, 6, 7, "x"},
      {"lower case with attributes", "<h><body bgcolor=\"red\" text=blue>ab</body>", 3, 33, 35, "ab"},
      {"in a comment", "<!--<BODY>--><body>y</body>", 13, 19, 20, "y"},
      {"in a script", "<script>'<body>'</script><Body>z</bOdY>", 25, 31, 32, "z"},
      // Upper-casing makes no letter of code page 1251 an ASCII one.
      {"a Cyrillic letter in the name", "<bоdy><BОDY><body>q</body>", 12, 18, 19, "q"},
      {"end in a comment and a script", "<body>w</body><!--</body>--><SCRIPT></body></script>", 0, 6, 7, "w"},
      // The ">" that ends the comment lies outside it and closes the tag.
      {"a > inside a comment", "<body <!-- > -->>v</body>", 0, 16, 18, ">v"},
      {"end before start", "</body><body>", 7, 13, 0, ""},
      {"tag not closed", "<body", 0, -1, -1, ""},
      {"no tags", "<html>text</html>", -1, -1, -1, ""},
      {"every tag hidden", "<!--<body></body>--><script><body></body></script>", -1, -1, -1, ""},
      {"unclosed comment hides the rest", "<body>a<!--</body>", 0, 6, -1, ""},
  };
  for (const auto& c : cases) {
    // The text is a copy, and it is compared again afterwards to show that the search leaves it
    // unchanged.
    std::string text = c.text;
    HtmlPage page(&text);
    EXPECT_EQ(page.FindBodyTag(), c.tag) << c.name;
    EXPECT_EQ(page.BodyStart(), c.start) << c.name;
    EXPECT_EQ(page.BodyEnd(), c.end) << c.name;
    EXPECT_EQ(page.GetBody(), c.body) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
  }
}

TEST(HtmlPageSearch, CommentAndScriptBounds) {
  const std::string text = "A<!--B-->C<SCRIPT>D</SCRIPT>E<!--F";
  // InComment and InScript take the text as an argument, so a page with no text of its own is
  // enough here.
  HtmlPage page(nullptr);
  const struct {
    char at;
    bool comment, script;
  } cases[] = {{'A', false, false}, {'B', true, false}, {'C', false, false}, {'D', false, true},
               {'E', false, false}, {'F', true, false}};
  // F lies in a comment that never closes, and it still counts as inside one; position -1 is never
  // inside a comment.
  for (const auto& c : cases) {
    const int pos = static_cast<int>(text.find(c.at));
    EXPECT_EQ(page.InComment(pos, text), c.comment) << c.at;
    EXPECT_EQ(page.InScript(pos, text), c.script) << c.at;
  }
  EXPECT_FALSE(page.InComment(-1, text));
}

// The attributes go right after the tag name of the first visible body tag, and its case is kept;
// text with no visible body tag is left unchanged.
TEST(HtmlPageSearch, InsertBodyAttributesGoesRightAfterTheVisibleTag) {
  std::string text = "<!--<body>--><Body class=a>";
  HtmlPage(&text).InsertBodyAttributes(" id=\"x\"");
  EXPECT_EQ(text, "<!--<body>--><Body id=\"x\" class=a>");

  std::string none = "<!--<body>-->";
  HtmlPage(&none).InsertBodyAttributes(" id=\"x\"");
  EXPECT_EQ(none, "<!--<body>-->");
}

}  // namespace
