// The About box and the three product forms: how each is built, how it
// closes, that openings leave nothing behind, and where its links go.
#include "About.h"
#include "MakerAddresses.h"
#include "Zolteye.h"
#include "Zoltforum.h"
#include "Zoltsecurity.h"
#include "support/TestMachine.h"

#include <framework/Application.h>
#include <framework/Jpeg.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

namespace fs = std::filesystem;

namespace {

using velmora::test::ReadHostFile;
using velmora::test::TestMachine;

// What each dialog must look like once built; Client is checked as its size, its minimum and its
// maximum alike, so each dialog is expected to have a fixed size.
struct DialogCase {
  const char* Name;
  std::function<QDialog*(QWidget*)> Make;
  const char* Title;
  QSize Client;
  const char* Picture;  // resource path
  QSize PictureSize;
  bool PictureIsLink;
  const char* OkButton;
  bool CentredOnOwner;  // else on the desktop
  bool MemoReadOnly;    // only for the forms with a memo
};

// One row per form: only the About box's picture is not a link, the About box and ZoltEye centre
// on their owner, and only ZoltForum's memo must be read-only.
const DialogCase kDialogs[] = {
    {"About", [](QWidget* owner) { return new TAboutForm(owner); }, "About Velmora", {529, 341}, ":/about.jpg",
     {300, 187}, false, "OKButton", true, false},
    {"ZoltForum", [](QWidget* owner) { return new TZoltForumForm(owner); }, "ZoltForum", {508, 384},
     ":/zoltforum.jpg", {500, 152}, true, "Button1OK", false, true},
    {"ZoltSecurity", [](QWidget* owner) { return new TZoltSecurityForm(owner); }, "ZoltSecurity", {462, 443},
     ":/zoltsecurity.jpg", {454, 217}, true, "OKButton", false, false},
    {"ZoltEye", [](QWidget* owner) { return new TFormZoltEye(owner); }, "ZoltEye", {360, 435}, ":/zolteye.jpg",
     {350, 211}, true, "OKButton", true, false},
};

// Gives each instantiated test its dialog's name as suffix, as in
// Dialogs/DialogTest.OkEndsTheModalLoop/About.
std::string CaseName(const ::testing::TestParamInfo<DialogCase>& info) { return info.param.Name; }
// Lets gtest print a failing case by its name rather than as raw bytes.
void PrintTo(const DialogCase& c, std::ostream* out) { *out << c.Name; }

// A machine of the test's own, an owner window away from the desktop's
// centre, and an xdg-open first on PATH that records every address it is
// given, one a line.
class DialogFixture {
 protected:
  // PATH may be unset, so the saved value falls back to empty rather than building a string from a
  // null pointer.
  DialogFixture() : SavedPath(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "") {
    const fs::path bin = Machine.Root / "bin";
    fs::create_directories(bin);
    Opened = Machine.Root / "opened.txt";
    // The script appends its first argument and a newline to opened.txt, so that a link click that
    // runs xdg-open by name reaches it instead of a browser.
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << Opened.string() << "'\n";
    // owner_all includes the execute bit, without which the shell could not run the script.
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    ::setenv("PATH", (bin.string() + ":" + SavedPath).c_str(), 1);
    // The owner window sits at the desktop's corner, so that its centre and the desktop's differ.
    Owner.setGeometry(0, 0, 520, 420);
    Owner.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&Owner));
  }
  // PATH is restored so the next test starts with its own recording opener, not this machine's.
  ~DialogFixture() { ::setenv("PATH", SavedPath.c_str(), 1); }

  // The addresses opened so far, once the opener has had time to write.
  std::string OpenedAddresses(size_t lines) const {
    std::string text;
    // Up to 100 reads 50 ms apart, about five seconds, stopping once at least the given number of
    // lines are there; on time-out the text read last is returned, so the comparison shows what
    // did arrive.
    for (int wait = 0; wait < 100; ++wait) {
      text = fs::exists(Opened) ? ReadHostFile(Opened) : std::string();
      if (static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) >= lines) break;
      QTest::qWait(50);
    }
    return text;
  }

  TestMachine Machine;
  std::string SavedPath;
  fs::path Opened;
  QMainWindow Owner;
};

// Runs the dialog's modal loop with action done inside it; true when the
// action ended the loop. A dialog that stays open is closed after a few
// seconds so that the test fails instead of hanging.
bool ActionEndsModalLoop(QDialog* dialog, const std::function<void()>& action) {
  bool stuck = false;
  // The single shot fires only once exec() below is running its event loop, so the action happens
  // inside the modal loop; tying it to the dialog drops it if the dialog is gone.
  QTimer::singleShot(0, dialog, [&] {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
    action();
  });
  QTimer guard;
  guard.setSingleShot(true);
  // After five seconds the guard ends the loop itself and marks the case stuck, so exec() always
  // returns.
  QObject::connect(&guard, &QTimer::timeout, dialog, [&] {
    stuck = true;
    dialog->done(QDialog::Rejected);
  });
  guard.start(5000);
  dialog->exec();
  // Both conditions are needed: the loop must have ended by the action, not the guard, and the
  // dialog must be hidden afterwards.
  return !stuck && !dialog->isVisible();
}

// A set so that the before and after windows compare regardless of order.
QSet<QWidget*> TopLevelWindows() {
  const QWidgetList windows = QApplication::topLevelWidgets();
  return QSet<QWidget*>(windows.begin(), windows.end());
}

void ClickOk(QDialog* dialog, const char* button) {
  QTest::mouseClick(dialog->findChild<QPushButton*>(button), Qt::LeftButton);
}

// What the title bar's close box does: the window system asks the window to
// close.
void CloseBox(QDialog* dialog) { dialog->windowHandle()->close(); }

// Each parameterised test gets the fixture's machine, recording opener and owner window.
class DialogTest : public DialogFixture, public ::testing::TestWithParam<DialogCase> {};

TEST_P(DialogTest, IsBuiltWithItsCaptionSizeAndPicture) {
  const DialogCase& c = GetParam();
  QDialog* dialog = c.Make(&Owner);
  EXPECT_EQ(dialog->windowTitle(), QString::fromLatin1(c.Title));
  EXPECT_EQ(dialog->size(), c.Client);
  EXPECT_EQ(dialog->minimumSize(), c.Client);
  EXPECT_EQ(dialog->maximumSize(), c.Client);
  EXPECT_EQ(dialog->parentWidget(), &Owner);

  auto* picture = dialog->findChild<QLabel*>("Image1");
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->size(), c.PictureSize);
  // Both images are converted to RGB32 so that the comparison is of pixels, not of how each is
  // stored.
  EXPECT_EQ(picture->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
            framework::JpegResource(QString::fromLatin1(c.Picture)).convertToFormat(QImage::Format_RGB32));
  EXPECT_EQ(picture->cursor().shape(), c.PictureIsLink ? Qt::PointingHandCursor : Qt::ArrowCursor);

  auto* ok = dialog->findChild<QPushButton*>(c.OkButton);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->text(), u"OK");

  // Only forms that have a memo are checked; for the rest MemoReadOnly is never read.
  if (auto* memo = dialog->findChild<QPlainTextEdit*>("Memo1")) {
    EXPECT_EQ(memo->isReadOnly(), c.MemoReadOnly);
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_FALSE(memo->toPlainText().isEmpty());
  }
  delete dialog;
}

TEST_P(DialogTest, IsCentredOnTheMainWindowOrTheDesktop) {
  const DialogCase& c = GetParam();
  QDialog* dialog = c.Make(&Owner);
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  const QPoint centre = dialog->geometry().center();
  // Owner-centred dialogs may stray up to 45 pixels on either axis; desktop-centred ones at most 2
  // pixels in all.
  if (c.CentredOnOwner) {
    // The owner is far enough from the desktop's centre to tell the two
    // apart; Qt leaves room for a title bar it cannot measure here.
    const QPoint offset = centre - Owner.geometry().center();
    EXPECT_LE(std::abs(offset.x()), 45) << offset.x();
    EXPECT_LE(std::abs(offset.y()), 45) << offset.y();
  } else {
    const QPoint offset = centre - QGuiApplication::primaryScreen()->geometry().center();
    EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
  }
  delete dialog;
}

TEST_P(DialogTest, OkEndsTheModalLoop) {
  const DialogCase& c = GetParam();
  QDialog* dialog = c.Make(&Owner);
  EXPECT_TRUE(ActionEndsModalLoop(dialog, [&] { ClickOk(dialog, c.OkButton); }));
  delete dialog;
}

TEST_P(DialogTest, TheCloseBoxEndsTheModalLoop) {
  QDialog* dialog = GetParam().Make(&Owner);
  EXPECT_TRUE(ActionEndsModalLoop(dialog, [&] { CloseBox(dialog); }));
  delete dialog;
}

TEST_P(DialogTest, ManyOpeningsLeaveNoWindowBehind) {
  const DialogCase& c = GetParam();
  const QSet<QWidget*> windowsBefore = TopLevelWindows();
  const qsizetype widgetsBefore = QApplication::allWidgets().size();
  // Twenty openings, even ones closed by OK and odd ones by the close box, so each way is taken
  // ten times.
  for (int opening = 0; opening < 20; ++opening) {
    QDialog* dialog = c.Make(&Owner);
    const bool byOk = opening % 2 == 0;
    // ASSERT stops the loop at the first opening that stays open, rather than piling up stuck
    // dialogs.
    ASSERT_TRUE(ActionEndsModalLoop(dialog, [&] { byOk ? ClickOk(dialog, c.OkButton) : CloseBox(dialog); }));
    delete dialog;
  }
  // An undeleted dialog or a child widget left behind would change the set of top-level windows or
  // the count of all widgets.
  EXPECT_EQ(TopLevelWindows(), windowsBefore);
  EXPECT_EQ(QApplication::allWidgets().size(), widgetsBefore);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogTest, ::testing::ValuesIn(kDialogs), CaseName);

struct LinkCase {
  const char* Name;
  std::function<QDialog*(QWidget*)> Make;
  const char* Control;
  std::string Address;
};

// Printing the address as well shows which link a failing case expected.
void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.Name << ": " << c.Address; }

// The About box's two labels go to the mail and web addresses; each product form's picture goes to
// the products page.
const LinkCase kLinks[] = {
    {"AboutMail", [](QWidget* owner) { return new TAboutForm(owner); }, "StaticText6",
     std::string("mailto:") + maker::MailAddress},
    {"AboutWebSite", [](QWidget* owner) { return new TAboutForm(owner); }, "StaticText2", maker::WebSite},
    {"ZoltForumPicture", [](QWidget* owner) { return new TZoltForumForm(owner); }, "Image1", maker::ProductsPage},
    {"ZoltSecurityPicture", [](QWidget* owner) { return new TZoltSecurityForm(owner); }, "Image1",
     maker::ProductsPage},
    {"ZoltEyePicture", [](QWidget* owner) { return new TFormZoltEye(owner); }, "Image1", maker::ProductsPage},
};

class LinkTest : public DialogFixture, public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkTest, AClickOpensItsAddressAndTheDialogStays) {
  const LinkCase& c = GetParam();
  QDialog* dialog = c.Make(&Owner);
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  auto* control = dialog->findChild<QWidget*>(c.Control);
  ASSERT_NE(control, nullptr);
  QTest::mouseClick(control, Qt::LeftButton);
  // Exactly one line must be there: the click opened this address and nothing else.
  EXPECT_EQ(OpenedAddresses(1), c.Address + "\n");
  EXPECT_TRUE(dialog->isVisible());
  // A second click appends a second identical line, so the link works again while the dialog stays
  // open.
  QTest::mouseClick(control, Qt::LeftButton);
  EXPECT_EQ(OpenedAddresses(2), c.Address + "\n" + c.Address + "\n");
  delete dialog;
}

// Names each link test after its case, as
// Links/LinkTest.AClickOpensItsAddressAndTheDialogStays/AboutMail.
INSTANTIATE_TEST_SUITE_P(Links, LinkTest, ::testing::ValuesIn(kLinks),
                         [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.Name); });

class AboutTest : public DialogFixture, public ::testing::Test {};

TEST_F(AboutTest, ShowsTheProductTheMakerAndItsAddressesAsLinks) {
  TAboutForm about(&Owner);
  EXPECT_EQ(about.StaticText3->text(), u"Ostrand");
  EXPECT_TRUE(about.StaticText3->font().bold());
  EXPECT_TRUE(about.StaticText3->font().italic());
  EXPECT_EQ(about.StaticText1->text(), u"Velmora");
  EXPECT_TRUE(about.StaticText1->font().bold());
  // The product's name is drawn larger than the version line below it.
  EXPECT_GT(about.StaticText1->font().pointSizeF(), about.StaticText4->font().pointSizeF());
  EXPECT_EQ(about.StaticText4->text(), u"Version 2.1");
  EXPECT_TRUE(about.StaticText5->text().contains(u"Copyright"));
  EXPECT_TRUE(about.StaticText8->text().contains(u"prosecuted"));
  EXPECT_EQ(about.StaticText6->text(), QString::fromLatin1(maker::MailAddress));
  EXPECT_EQ(about.StaticText2->text(), QString::fromLatin1(maker::WebSite));
  // Both links must look like links: blue text, underlined, with the pointing hand cursor.
  for (QLabel* link : {about.StaticText6, about.StaticText2}) {
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(Qt::blue)) << link->objectName().toStdString();
    EXPECT_TRUE(link->font().underline()) << link->objectName().toStdString();
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor) << link->objectName().toStdString();
  }
}

TEST_F(AboutTest, TheOtherTextsOpenNothing) {
  TAboutForm about(&Owner);
  about.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
  // The product's name, the warning text and the picture are clicked first; none of them is a link
  // in the About box.
  for (QWidget* text : {static_cast<QWidget*>(about.StaticText1), static_cast<QWidget*>(about.StaticText8),
                        static_cast<QWidget*>(about.Image1)})
    QTest::mouseClick(text, Qt::LeftButton);
  // The web site's link gives the wait below a real line to wait for; a line from any earlier
  // click would already stand before it.
  QTest::mouseClick(about.StaticText2, Qt::LeftButton);
  // Only the web site's link, clicked last, reached the shell.
  EXPECT_EQ(OpenedAddresses(1), std::string(maker::WebSite) + "\n");
}

class ZoltForumTest : public DialogFixture, public ::testing::Test {};

// The form keeps itself above other windows and offers only the close box: no minimise, maximise
// or help button.
TEST_F(ZoltForumTest, StaysOnTopWithTheCloseBoxOnly) {
  TZoltForumForm forum(&Owner);
  const Qt::WindowFlags flags = forum.windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowContextHelpButtonHint));
  // Being the default button is what lets Enter press OK from elsewhere in the form.
  EXPECT_TRUE(forum.Button1OK->isDefault());
}

TEST_F(ZoltForumTest, EnterInTheTextPressesOk) {
  // Both the main Return key and the keypad's Enter are tried, each on a fresh form, since the
  // previous one has been closed.
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    TZoltForumForm forum(&Owner);
    EXPECT_TRUE(ActionEndsModalLoop(&forum, [&] {
      // Focus is put in the memo so the key goes to the text, not to the button, and the form must
      // still end its modal loop.
      forum.Memo1->setFocus();
      QTest::keyClick(forum.Memo1, key);
    })) << key;
  }
}

}  // namespace
