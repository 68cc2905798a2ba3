#include <framework/Dialogs.h>

#include <framework/Text.h>

#include <QApplication>
#include <QCursor>
#include <QMessageBox>

#include <utility>
#include <vector>

namespace {

framework::MessageBoxHook BoxHook;
framework::BeepHook SoundHook;

struct ButtonId {
  QMessageBox::StandardButton Button;
  int Id;
};

// The buttons of each MB_ button set, in the order Windows shows them.
std::vector<ButtonId> ButtonsOf(UINT type) {
  switch (type & 0x0F) {
    case MB_OKCANCEL:
      return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
      return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
      return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO:
      return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL:
      return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default:
      return {{QMessageBox::Ok, IDOK}};
  }
}

QMessageBox::Icon IconOf(UINT type) {
  switch (type & 0xF0) {
    case MB_ICONHAND:
      return QMessageBox::Critical;
    case MB_ICONQUESTION:
      return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
      return QMessageBox::Warning;
    case MB_ICONASTERISK:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

// A box breaks its lines at a carriage return too, as Windows draws them; a
// language file's text can hold no line feed, only a carriage return.
// Windows wraps a box's text at blanks only, so a hyphen or a slash inside a
// word, as in "programs->Add/Remove", is joined to what follows it; the
// joiner shows nothing.
QString BoxText(const std::string& text) {
  QString lines = framework::ToQt(text);
  lines.replace(QString::fromUtf16(u"\r\n"), QString(QChar(u'\n')));
  lines.replace(u'\r', u'\n');
  QString joined;
  joined.reserve(lines.size());
  for (qsizetype i = 0; i < lines.size(); ++i) {
    joined += lines[i];
    const bool inWord = i + 1 < lines.size() && !lines[i + 1].isSpace();
    if ((lines[i] == u'-' || lines[i] == u'/') && inWord) joined += QChar(0x2060);
  }
  return joined;
}

int ShowBox(const framework::MessageBoxCall& call) {
  QMessageBox box(IconOf(call.Type), framework::ToQt(call.Caption), BoxText(call.Text), QMessageBox::NoButton,
                  framework::WidgetOf(call.Owner));
  const std::vector<ButtonId> buttons = ButtonsOf(call.Type);
  for (const ButtonId& button : buttons) box.addButton(button.Button);
  box.setDefaultButton(buttons.front().Button);
  // Closing the box presses Qt's escape button: Cancel, the only button, or
  // No, as Windows answers (Abort for the one set that Windows keeps open).
  box.exec();
  const QAbstractButton* pressed = box.clickedButton();
  for (const ButtonId& button : buttons)
    if (pressed != nullptr && pressed == box.button(button.Button)) return button.Id;
  return IDCANCEL;
}

}  // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  // Windows captions a box without a caption "Error".
  const framework::MessageBoxCall call{owner, text != nullptr ? text : "", caption != nullptr ? caption : "Error",
                                       type};
  if (BoxHook) {
    const framework::MessageBoxHook hook = BoxHook;
    return hook(call);
  }
  return ShowBox(call);
}

BOOL MessageBeep(UINT type) {
  if (SoundHook) {
    const framework::BeepHook hook = SoundHook;
    hook(type);
  } else {
    QApplication::beep();
  }
  return TRUE;
}

BOOL GetCursorPos(LPPOINT point) {
  if (point == nullptr) return FALSE;
  const QPoint place = QCursor::pos();
  point->x = place.x();
  point->y = place.y();
  return TRUE;
}

namespace framework {

void SetMessageBoxHook(MessageBoxHook hook) { BoxHook = std::move(hook); }

void SetBeepHook(BeepHook hook) { SoundHook = std::move(hook); }

HWND HandleOf(QWidget* window) { return reinterpret_cast<HWND>(window); }

QWidget* WidgetOf(HWND handle) {
  // A handle of another process (FindWindowA finds those too) is no widget here.
  QWidget* widget = reinterpret_cast<QWidget*>(handle);
  return widget != nullptr && QApplication::allWidgets().contains(widget) ? widget : nullptr;
}

}  // namespace framework
