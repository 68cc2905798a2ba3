/*
 * Checks the framework's Application object together with its message-box hook. A failure that
 * leaves a wrapped handler, or a control's own event code, must end in one error box captioned
 * with the application title and owned by the active window, or by the main form when no window is
 * active. It also checks that CreateForm calls FormCreate and makes the first form the main form,
 * and that Run shows the main form and returns when that form closes. Minimize and Restore must
 * act on forms that were marked or made by CreateForm, not on other windows. The fixture sends
 * every box into Boxes instead of showing it, and resets the shared Application state afterwards.
 */
#include <framework/Application.h>
#include <framework/Dialogs.h>
#include <framework/Text.h>

#include "support/TestMachine.h"

#include <windows.h>

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <vector>

namespace {

// A form of the program's kind: a class of its own with a FormCreate.
class TSampleForm : public QWidget {
  Q_OBJECT
 public:
  // The title set here is the one the registration tests look up through FindWindowA.
  explicit TSampleForm(QWidget* owner) : QWidget(owner) { setWindowTitle(u"Образец"_qs); }
  // Storing the sender lets the CreateForm test see that FormCreate ran and was passed the form
  // itself.
  void FormCreate(QObject* sender) { CreatedBy = sender; }
  QObject* CreatedBy = nullptr;
};

// A form whose class is named as Qt's own classes are.
class QuarterForm : public QWidget {
  Q_OBJECT
 public:
  // The class name begins with Q like Qt's own classes, so a test can show that a form made by
  // CreateForm is registered regardless of that prefix.
  explicit QuarterForm(QWidget* owner) : QWidget(owner) { setWindowTitle(u"Квартал"_qs); }
};

// A control whose own mouse handling fails, outside any connected handler.
class FailingWidget : public QWidget {
 protected:
  // The throw comes from an event override and not from a connected slot, so only a catch around
  // event delivery can turn it into a box.
  void mousePressEvent(QMouseEvent*) override { throw Exception("Нажатие не удалось"); }
};

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every box is recorded and answered with IDOK at once, so no real modal dialog blocks a test.
    framework::SetMessageBoxHook([this](const framework::MessageBoxCall& call) {
      Boxes.push_back(call);
      return IDOK;
    });
    // The title becomes the expected box caption, and UnknownErrorMessage becomes the expected
    // text for failures that carry no Exception.
    Application->SetTitle("Velmora");
    Application->UnknownErrorMessage = "Unknown error occurred. Please inform Ostrand about this error";
  }

  void TearDown() override {
    // Clearing the hook brings back real boxes; MainForm and the title are reset because
    // Application is shared by every test in the process.
    framework::SetMessageBoxHook({});
    Application->MainForm = nullptr;
    Application->SetTitle("");
  }

  velmora::test::TestMachine Machine;
  std::vector<framework::MessageBoxCall> Boxes;
};

// One way a handler can fail: Fail throws something, and Shown is the box text that must result.
struct FailureCase {
  const char* Name;
  std::function<void()> Fail;
  std::string Shown;
};

// Gives gtest the case name for its messages instead of a raw dump of the struct.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.Name; }

class HandlerFailureTest : public ApplicationTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(HandlerFailureTest, AFailureLeavingAClickHandlerIsShownInTheStandardBox) {
  QWidget window;
  auto* button = new QPushButton(u"Apply"_qs, &window);
  new QVBoxLayout(&window);
  window.layout()->addWidget(button);
  const FailureCase& c = GetParam();
  bool after = false;
  // Only this first connection is wrapped in framework::Handler; the second, unwrapped one records
  // whether the remaining slots still run after the failure.
  QObject::connect(button, &QPushButton::clicked, framework::Handler([&](bool) { c.Fail(); }));
  QObject::connect(button, &QPushButton::clicked, [&] { after = true; });
  window.show();
  window.activateWindow();
  // Activation is awaited because the box owner is expected to be the active window.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Text, c.Shown);
  EXPECT_EQ(Boxes[0].Caption, "Velmora");
  // Error boxes are plain OK boxes with the error icon.
  EXPECT_EQ(Boxes[0].Type, static_cast<UINT>(MB_OK | MB_ICONERROR));
  EXPECT_EQ(framework::WidgetOf(Boxes[0].Owner), &window) << "owned by the active window";
  EXPECT_TRUE(after) << "the application goes on after the failure";
}

// Only an Exception keeps its own message: an int, a string literal and even a std::runtime_error
// all fall back to UnknownErrorMessage. The last argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Failures, HandlerFailureTest,
    ::testing::Values(FailureCase{"Exception", [] { throw Exception("Ошибка чтения реестра"); }, "Ошибка чтения реестра"},
                      FailureCase{"Code", [] { throw 3; }, "Unknown error occurred. Please inform Ostrand about this error"},
                      FailureCase{"Text", [] { throw "ошибка"; }, "Unknown error occurred. Please inform Ostrand about this error"},
                      FailureCase{"StdException", [] { throw std::runtime_error("bad"); },
                                  "Unknown error occurred. Please inform Ostrand about this error"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.Name); });

TEST_F(ApplicationTest, AFailureInAControlsOwnEventHandlingIsShownToo) {
  FailingWidget widget;
  widget.resize(50, 50);
  widget.show();
  // The click is sent only after the widget is exposed, so the press actually reaches
  // mousePressEvent.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
  QTest::mouseClick(&widget, Qt::LeftButton);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Text, "Нажатие не удалось");
}

TEST_F(ApplicationTest, ShowExceptionWithoutActiveWindowIsOwnedByTheMainForm) {
  QWidget mainForm;
  Application->MainForm = &mainForm;
  // With no active window, asserted here, the owner must fall back to MainForm.
  ASSERT_EQ(QApplication::activeWindow(), nullptr);
  Application->ShowException(Exception("Сбой"));
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(framework::WidgetOf(Boxes[0].Owner), &mainForm);
  EXPECT_EQ(Boxes[0].Text, "Сбой");
}

TEST_F(ApplicationTest, HandleExceptionOutsideACatchShowsNothing) {
  // Called with no exception in flight, HandleException must do nothing, not show an empty box.
  Application->HandleException();
  EXPECT_TRUE(Boxes.empty());
}

TEST_F(ApplicationTest, CreateFormRunsFormCreateAndMakesTheFirstFormTheMainForm) {
  TSampleForm* first = nullptr;
  TSampleForm* second = nullptr;
  // CreateForm fills the pointer passed by reference; the first call, made while MainForm is null,
  // also sets MainForm.
  Application->CreateForm(first);
  Application->CreateForm(second);
  EXPECT_EQ(first->CreatedBy, first);
  EXPECT_EQ(second->CreatedBy, second);
  // Forms are created without a parent, so each is a top-level window.
  EXPECT_EQ(first->parent(), nullptr);
  EXPECT_EQ(Application->MainForm, first);
  delete first;
  // Deleting the main form must clear MainForm, so Application never holds a dangling pointer.
  EXPECT_EQ(Application->MainForm, nullptr) << "a destroyed main form is forgotten";
  delete second;
}

TEST_F(ApplicationTest, RunShowsTheMainFormAndEndsWhenItCloses) {
  TSampleForm mainForm(nullptr);
  QWidget other;
  other.show();
  Application->MainForm = &mainForm;
  bool shownInLoop = false;
  // A zero-delay timer runs only once Run's event loop has started, so isVisible reports what Run
  // did before looping.
  QTimer::singleShot(0, [&] {
    shownInLoop = mainForm.isVisible();
    mainForm.close();
  });
  EXPECT_EQ(Application->Run(), 0);
  EXPECT_TRUE(shownInLoop);
  // The loop ends on the main form closing, even though another top-level window is still visible.
  EXPECT_TRUE(other.isVisible()) << "another window open does not keep the loop running";
}

TEST_F(ApplicationTest, ClosingTheLastVisibleWindowWhileTheMainFormIsHiddenDoesNotEndTheApplication) {
  TSampleForm mainForm(nullptr);
  TSampleForm helper(nullptr);
  framework::MarkForm(&mainForm);
  framework::MarkForm(&helper);
  Application->MainForm = &mainForm;
  bool runningAfterHelperClosed = false;
  // After Minimize hides the main form, the helper is the last visible window; closing it must not
  // end the loop, and the nested 20 ms timer can only fire if the loop survived.
  QTimer::singleShot(0, [&] {
    helper.show();
    Application->Minimize();
    helper.show();
    helper.close();
    QTimer::singleShot(20, [&] {
      runningAfterHelperClosed = true;
      mainForm.close();
    });
  });
  EXPECT_EQ(Application->Run(), 0);
  EXPECT_TRUE(runningAfterHelperClosed);
}

TEST_F(ApplicationTest, MinimizeHidesTheFormsAndRestoreShowsTheMainForm) {
  TSampleForm mainForm(nullptr);
  TSampleForm helper(nullptr);
  framework::MarkForm(&mainForm);
  framework::MarkForm(&helper);
  Application->MainForm = &mainForm;
  mainForm.show();
  helper.show();
  Application->Minimize();
  EXPECT_FALSE(mainForm.isVisible());
  EXPECT_FALSE(helper.isVisible());
  // Restore shows only the main form again, not minimized; the helper stays hidden.
  Application->Restore();
  EXPECT_TRUE(mainForm.isVisible());
  EXPECT_FALSE(mainForm.isMinimized());
  EXPECT_FALSE(helper.isVisible());
}

TEST_F(ApplicationTest, AShownFormIsFoundByItsClassAndTitleUntilItIsDestroyed) {
  auto form = std::make_unique<TSampleForm>(nullptr);
  framework::MarkForm(form.get());
  // A marked form becomes findable by class name and current title only after its first showing,
  // stays findable while hidden, and is gone once destroyed.
  EXPECT_EQ(FindWindowA("TSampleForm", "Образец"), nullptr) << "not before its first showing";
  form->show();
  EXPECT_NE(FindWindowA("TSampleForm", "Образец"), nullptr);
  form->setWindowTitle(u"Velmora"_qs);
  EXPECT_EQ(FindWindowA("TSampleForm", "Образец"), nullptr);
  EXPECT_NE(FindWindowA("TSampleForm", "Velmora"), nullptr);
  form->hide();
  EXPECT_NE(FindWindowA("TSampleForm", "Velmora"), nullptr) << "a hidden form still exists";
  form.reset();
  EXPECT_EQ(FindWindowA("TSampleForm", nullptr), nullptr);
}

TEST_F(ApplicationTest, QtsOwnWindowsAndChildWidgetsAreNotRegistered) {
  QWidget plain;
  auto* child = new TSampleForm(&plain);
  framework::MarkForm(child);
  plain.show();
  child->show();
  // Neither an unmarked plain QWidget nor a marked form that has a parent can be found.
  EXPECT_EQ(FindWindowA("QWidget", nullptr), nullptr);
  EXPECT_EQ(FindWindowA("TSampleForm", nullptr), nullptr);
}

TEST_F(ApplicationTest, AFormThatCreateFormMadeIsRegisteredWhateverItsClassIsCalled) {
  QuarterForm* form = nullptr;
  // No MarkForm call here: CreateForm alone registers the form, and Minimize then hides it.
  Application->CreateForm(form);
  form->show();
  EXPECT_NE(FindWindowA("QuarterForm", "Квартал"), nullptr);
  Application->Minimize();
  EXPECT_FALSE(form->isVisible());
  delete form;
  EXPECT_EQ(FindWindowA("QuarterForm", nullptr), nullptr);
}

TEST_F(ApplicationTest, AWindowThatIsNoFormIsNotRegisteredWhateverItsClassIsCalled) {
  // An unmarked window stays unregistered, and Minimize leaves it visible.
  TSampleForm window(nullptr);
  window.show();
  EXPECT_EQ(FindWindowA("TSampleForm", nullptr), nullptr);
  Application->Minimize();
  EXPECT_TRUE(window.isVisible());
}

}  // namespace

#include "ApplicationTest.moc"
