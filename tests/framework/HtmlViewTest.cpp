/*
 * Checks THtmlView: Navigate and link activation both call BeforeNavigate2 with the view as sender
 * and the target address, and the cancel flag the handler leaves decides whether the page changes.
 * Pages are written into the test machine's program folder and named by Windows paths; Navigate
 * reads the file again each time, local links are resolved to file URLs, and web links leave the
 * page as it is. The fixture records every call in Navigations, runs OnNavigate when set, and then
 * applies Cancel, which lets a handler navigate the view from inside the event.
 */
#include <framework/HtmlView.h>
#include <framework/Text.h>

#include "support/TestMachine.h"

#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using velmora::test::WriteHostFile;

struct Navigation {
  QObject* Sender;
  std::string Url;
};

// A view in a window of its own, over pages in the test's program folder.
class HtmlViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    View = std::make_unique<THtmlView>();
    View->resize(400, 300);
    // Because cancel is set from Cancel only after OnNavigate returns, whatever value OnNavigate
    // leaves in Cancel decides this navigation.
    View->BeforeNavigate2 = [this](QObject* sender, const std::string& url, bool& cancel) {
      EXPECT_FALSE(cancel) << "the flag starts false";
      Navigations.push_back({sender, url});
      if (OnNavigate) OnNavigate(url);
      cancel = Cancel;
    };
    View->show();
    View->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(View.get()));
  }

  // Writes a page (code page 1251) into the program folder; its Windows path.
  std::string Page(const std::string& name, const std::string& html) {
    WriteHostFile(Machine.Program / name, html);
    // The returned path is the one Navigate is given and that both BeforeNavigate2 and LocationURL
    // must report back.
    return Machine.ProgramWinPath() + name;
  }

  // The page as plain text, converted to the program's string type for comparison.
  std::string Shown() const { return framework::FromQt(View->toPlainText()); }

  // Clicks the link whose text is given, as the user does.
  void ClickLink(const QString& text) {
    // The cursor is placed one character past the start of the found text so its rectangle lies
    // inside the link and not on its edge.
    const QTextCursor found = View->document()->find(text);
    ASSERT_FALSE(found.isNull()) << text.toStdString();
    QTextCursor inside(View->document());
    inside.setPosition(found.selectionStart() + 1);
    const QPoint at = View->cursorRect(inside).center();
    QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, at);
  }

  std::string FileUrl(const std::string& name) const {
    // A file URL as Qt builds it; link clicks report this form, while Navigate reports the Windows
    // path.
    return framework::FromQt(QUrl::fromLocalFile(QString::fromStdString((Machine.Program / name).string())).toString());
  }

  velmora::test::TestMachine Machine;
  std::unique_ptr<THtmlView> View;
  std::vector<Navigation> Navigations;
  bool Cancel = false;
  std::function<void(const std::string&)> OnNavigate;
};

// A relative link with no extension, a relative link to another page, and a web link.
const char* const kLinks =
    "<html><body><p>Оглавление</p>"
    "<p><a href=\"0012\">Следующая тема</a></p>"
    "<p><a href=\"second.htm\">Вторая страница</a></p>"
    "<p><a href=\"http://www.example.com/products\">Products</a></p>"
    "</body></html>";

TEST_F(HtmlViewTest, NavigateAsksWithThePathAndShowsThePage) {
  const std::string path = Page("page.htm", "<html><body><p>Привет, мир</p></body></html>");
  // LocationURL is empty before the first navigation.
  EXPECT_EQ(View->LocationURL(), "");
  View->Navigate(path);
  ASSERT_EQ(Navigations.size(), 1u);
  EXPECT_EQ(Navigations[0].Sender, View.get());
  EXPECT_EQ(Navigations[0].Url, path);
  EXPECT_EQ(Shown(), "Привет, мир");
  EXPECT_EQ(View->LocationURL(), path);
}

TEST_F(HtmlViewTest, ACancelledNavigateChangesNothing) {
  const std::string first = Page("first.htm", "<p>Первая</p>");
  const std::string second = Page("second.htm", "<p>Вторая</p>");
  View->Navigate(first);
  Cancel = true;
  // With Cancel set, the second navigation is still asked about, making two calls, but the page
  // and LocationURL stay on the first.
  View->Navigate(second);
  EXPECT_EQ(Navigations.size(), 2u);
  EXPECT_EQ(Shown(), "Первая");
  EXPECT_EQ(View->LocationURL(), first);
}

TEST_F(HtmlViewTest, EveryNavigateReadsThePageAnew) {
  const std::string path = Page("topic.htm", "<p>Тема 1</p>");
  View->Navigate(path);
  // Rewriting the same file between navigations shows that nothing is cached.
  Page("topic.htm", "<p>Тема 2</p>");
  View->Navigate(path);
  EXPECT_EQ(Shown(), "Тема 2");
}

TEST_F(HtmlViewTest, RelativePicturesResolveInThePagesFolder) {
  QImage picture(6, 4, QImage::Format_RGB32);
  picture.fill(Qt::green);
  ASSERT_TRUE(picture.save(QString::fromStdString((Machine.Program / "back.png").string())));
  View->Navigate(Page("pictured.htm", "<p><img src=\"back.png\">Картинка</p>"));
  // The image resource is found under its relative name and has the saved size, so it was loaded
  // from the page's folder.
  const QVariant loaded = View->document()->resource(QTextDocument::ImageResource, QUrl(u"back.png"_qs));
  ASSERT_TRUE(loaded.isValid());
  EXPECT_EQ(qvariant_cast<QImage>(loaded).size(), QSize(6, 4));
}

TEST_F(HtmlViewTest, ALinkClickAsksWithTheResolvedAddressAndCancelKeepsThePage) {
  View->Navigate(Page("links.htm", kLinks));
  Navigations.clear();
  Cancel = true;
  ClickLink(u"Следующая тема"_qs);
  ASSERT_EQ(Navigations.size(), 1u);
  EXPECT_EQ(Navigations[0].Sender, View.get());
  EXPECT_EQ(Navigations[0].Url, FileUrl("0012"));
  // The extensionless target is kept as it is and only resolved against the page's folder.
  EXPECT_EQ(Navigations[0].Url.substr(Navigations[0].Url.size() - 4), "0012");
  EXPECT_NE(Shown().find("Оглавление"), std::string::npos);
  ClickLink(u"Products"_qs);
  ASSERT_EQ(Navigations.size(), 2u);
  EXPECT_EQ(Navigations[1].Url, "http://www.example.com/products");
}

TEST_F(HtmlViewTest, ALinkToALocalPageThatIsNotCancelledShowsIt) {
  Page("second.htm", "<p>Вторая страница открыта</p>");
  View->Navigate(Page("links.htm", kLinks));
  ClickLink(u"Вторая страница"_qs);
  EXPECT_EQ(Shown(), "Вторая страница открыта");
  EXPECT_EQ(View->LocationURL(), FileUrl("second.htm"));
}

TEST_F(HtmlViewTest, AWebLinkThatIsNotCancelledLeavesThePage) {
  View->Navigate(Page("links.htm", kLinks));
  ClickLink(u"Products"_qs);
  EXPECT_NE(Shown().find("Оглавление"), std::string::npos);
  // A web link that is not cancelled changes neither the shown page nor LocationURL.
  EXPECT_EQ(View->LocationURL(), Machine.ProgramWinPath() + "links.htm");
}

TEST_F(HtmlViewTest, TheKeyboardActivatesLinksThroughTheSameEvent) {
  View->Navigate(Page("links.htm", kLinks));
  Navigations.clear();
  Cancel = true;
  View->setFocus();
  // Tab moves focus to the first link and Return activates it, which must reach BeforeNavigate2
  // just as a click does.
  QTest::keyClick(View.get(), Qt::Key_Tab);
  QTest::keyClick(View.get(), Qt::Key_Return);
  ASSERT_EQ(Navigations.size(), 1u);
  EXPECT_EQ(Navigations[0].Url, FileUrl("0012"));
}

TEST_F(HtmlViewTest, TheHandlerMayNavigateItselfAndCancelTheLink) {
  // As the help viewer does: a link shows a page it makes, and the link's
  // own navigation is cancelled.
  const std::string made = Page("made.htm", "<p>Тема 12</p>");
  View->Navigate(Page("links.htm", kLinks));
  bool shown = false;
  // The inner Navigate runs inside the link's BeforeNavigate2: Cancel is cleared so that inner
  // navigation goes ahead, then set so the outer link is cancelled; shown limits this to one
  // nested navigation.
  OnNavigate = [&](const std::string& url) {
    if (!url.ends_with("0012") || shown) return;
    shown = true;
    Cancel = false;
    View->Navigate(made);
    Cancel = true;
  };
  ClickLink(u"Следующая тема"_qs);
  EXPECT_EQ(Shown(), "Тема 12");
  EXPECT_EQ(View->LocationURL(), made);
}

}  // namespace
