/*
 * Checks the framework's Win32-style MessageBoxA, MessageBeep and GetCursorPos. With a hook set, a
 * box becomes a MessageBoxCall and the hook's return value is the answer; beeps go to a hook of
 * their own. Without a hook a real QMessageBox is shown and the button pressed, or the close, is
 * mapped back to a Win32 button ID. HWND values are handles of this process's widgets, turned back
 * into widgets by WidgetOf. The real-box tests answer the modal box from a zero-delay timer, which
 * fires inside the box's own event loop once it is up.
 */
#include <framework/Application.h>
#include <framework/Dialogs.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

namespace {

class DialogsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Both hooks are cleared so later tests get real boxes and beeps.
    framework::SetMessageBoxHook({});
    framework::SetBeepHook({});
  }
};

TEST_F(DialogsTest, TheHookGetsTheBoxAndItsAnswerIsReturned) {
  QWidget owner;
  std::vector<framework::MessageBoxCall> calls;
  framework::SetMessageBoxHook([&](const framework::MessageBoxCall& call) {
    calls.push_back(call);
    return IDNO;
  });
  // HandleOf turns the widget into an HWND; the hook receives it as Owner, and WidgetOf maps it
  // back to the same widget.
  EXPECT_EQ(MessageBoxA(framework::HandleOf(&owner), "Удалить всё?", "Velmora", MB_YESNO | MB_ICONQUESTION), IDNO);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(framework::WidgetOf(calls[0].Owner), &owner);
  EXPECT_EQ(calls[0].Text, "Удалить всё?");
  EXPECT_EQ(calls[0].Caption, "Velmora");
  EXPECT_EQ(calls[0].Type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
}

TEST_F(DialogsTest, ABoxWithoutOwnerOrCaption) {
  std::vector<framework::MessageBoxCall> calls;
  framework::SetMessageBoxHook([&](const framework::MessageBoxCall& call) {
    calls.push_back(call);
    return IDOK;
  });
  // A null owner stays null, while a null caption becomes the fixed caption Error.
  EXPECT_EQ(MessageBoxA(nullptr, "text", nullptr, MB_OK), IDOK);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Owner, nullptr);
  EXPECT_EQ(calls[0].Caption, "Error");
}

TEST_F(DialogsTest, HandlesAreTheWidgetsOfThisProcess) {
  auto window = std::make_unique<QWidget>();
  const HWND handle = framework::HandleOf(window.get());
  // WidgetOf maps null to null and a handle whose widget has been destroyed to null, never to a
  // dangling pointer.
  EXPECT_EQ(framework::WidgetOf(handle), window.get());
  EXPECT_EQ(framework::WidgetOf(nullptr), nullptr);
  window.reset();
  EXPECT_EQ(framework::WidgetOf(handle), nullptr) << "a handle that is no widget here";
}

TEST_F(DialogsTest, BeepsGoToTheHook) {
  std::vector<UINT> beeps;
  framework::SetBeepHook([&](UINT type) { beeps.push_back(type); });
  // Each call returns true and hands its type to the hook unchanged, in call order.
  EXPECT_TRUE(MessageBeep(0xFFFFFFFF));
  EXPECT_TRUE(MessageBeep(MB_ICONHAND));
  EXPECT_EQ(beeps, (std::vector<UINT>{0xFFFFFFFF, MB_ICONHAND}));
}

TEST_F(DialogsTest, CursorPositionIsThePointersOnTheScreen) {
  // GetCursorPos reports the global pointer position and fails when given a null pointer.
  QCursor::setPos(120, 80);
  POINT point{};
  ASSERT_TRUE(GetCursorPos(&point));
  EXPECT_EQ(QPoint(point.x, point.y), QCursor::pos());
  EXPECT_FALSE(GetCursorPos(nullptr));
}

// A real box, answered by a timer that acts on it once it is up.
struct RealBoxCase {
  // Win32 MB_ style flags: a button set with an icon.
  UINT Type;
  QMessageBox::StandardButton Press;  // NoButton: close the box
  // The Win32 ID that MessageBoxA must return.
  int Answer;
};

void PrintTo(const RealBoxCase& c, std::ostream* out) {
  *out << "type " << c.Type << ", button " << c.Press << ", answer " << c.Answer;
}

class RealBoxTest : public DialogsTest, public ::testing::WithParamInterface<RealBoxCase> {};

TEST_P(RealBoxTest, TheButtonPressedIsAnswered) {
  const RealBoxCase& c = GetParam();
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QList<QAbstractButton*> buttons;
  // ASSERT_NE inside the lambda only leaves the lambda; a missing box then shows up as the
  // empty-button check failing below.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    buttons = box->buttons();
    if (c.Press == QMessageBox::NoButton)
      box->close();
    else
      box->button(c.Press)->click();
  });
  // Closing without a button gives IDOK for an OK-only box, IDNO for Yes/No, and IDCANCEL wherever
  // Cancel exists.
  EXPECT_EQ(MessageBoxA(nullptr, "Готово", "Velmora Message", c.Type), c.Answer);
  EXPECT_EQ(title, QString::fromUtf16(u"Velmora Message"));
  EXPECT_EQ(text, QString::fromUtf16(u"Готово"));
  ASSERT_FALSE(buttons.isEmpty());
  // Question types must show the question icon, every other type the information icon.
  EXPECT_EQ(icon, (c.Type & 0xF0) == MB_ICONQUESTION ? QMessageBox::Question : QMessageBox::Information);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, RealBoxTest,
    ::testing::Values(RealBoxCase{MB_OK | MB_ICONINFORMATION, QMessageBox::Ok, IDOK},
                      RealBoxCase{MB_OK | MB_ICONINFORMATION, QMessageBox::NoButton, IDOK},
                      RealBoxCase{MB_OKCANCEL | MB_ICONQUESTION, QMessageBox::Cancel, IDCANCEL},
                      RealBoxCase{MB_OKCANCEL | MB_ICONQUESTION, QMessageBox::NoButton, IDCANCEL},
                      RealBoxCase{MB_YESNO | MB_ICONQUESTION, QMessageBox::Yes, IDYES},
                      RealBoxCase{MB_YESNO | MB_ICONQUESTION, QMessageBox::NoButton, IDNO},
                      RealBoxCase{MB_YESNOCANCEL | MB_ICONQUESTION, QMessageBox::No, IDNO},
                      RealBoxCase{MB_YESNOCANCEL | MB_ICONQUESTION, QMessageBox::NoButton, IDCANCEL},
                      RealBoxCase{MB_RETRYCANCEL | MB_ICONQUESTION, QMessageBox::Retry, IDRETRY},
                      RealBoxCase{MB_ABORTRETRYIGNORE | MB_ICONQUESTION, QMessageBox::Ignore, IDIGNORE}));

TEST_F(DialogsTest, ARealBoxShowsTheButtonsOfItsSetWithTheFirstAsDefault) {
  QList<QMessageBox::StandardButton> shown;
  QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    for (QAbstractButton* button : box->buttons()) shown.push_back(box->standardButton(button));
    defaultButton = box->standardButton(box->defaultButton());
    box->defaultButton()->click();
  });
  // The default button is Yes, the first of the set, so clicking it must return IDYES; an
  // MB_ICONHAND type still gets the full Yes/No/Cancel set.
  EXPECT_EQ(MessageBoxA(nullptr, "?", "Velmora", MB_YESNOCANCEL | MB_ICONHAND), IDYES);
  EXPECT_EQ(shown.size(), 3);
  EXPECT_TRUE(shown.contains(QMessageBox::Yes) && shown.contains(QMessageBox::No) && shown.contains(QMessageBox::Cancel));
  EXPECT_EQ(defaultButton, QMessageBox::Yes);
}

TEST_F(DialogsTest, ARealBoxBreaksItsLinesAtCarriageReturnsAsWellAsLineFeeds) {
  QString text;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    text = box->text();
    box->close();
  });
  // A lone carriage return and a CR LF pair each become one line feed, so the box shows four
  // lines.
  MessageBoxA(nullptr, "one\rtwo\r\nthree\nfour", "Velmora", MB_OK);
  EXPECT_EQ(text, QString::fromUtf16(u"one\ntwo\nthree\nfour"));
}

}  // namespace
