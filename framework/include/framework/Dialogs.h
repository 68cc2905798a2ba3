// Message boxes, the beep and the mouse pointer's place, as Win32 gives them,
// with hooks through which tests answer boxes and hear beeps.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

class QWidget;

#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_ICONHAND 0x00000010L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONINFORMATION MB_ICONASTERISK

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

typedef struct tagPOINT {
  LONG x;
  LONG y;
} POINT, *LPPOINT;

// A modal box owned by owner (null: no owner) with the text, caption, buttons
// and icon of type; returns the button pressed (closing the box counts as
// Cancel, or as the only button).
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// 0xFFFFFFFF: the default beep.
BOOL MessageBeep(UINT type);
// The mouse pointer in screen coordinates.
BOOL GetCursorPos(LPPOINT point);

namespace framework {

struct MessageBoxCall {
  HWND Owner;
  std::string Text;
  std::string Caption;
  UINT Type;
};

// While a hook is set, every message box goes to it instead of the screen
// and returns what it answers. An empty hook brings real boxes back.
using MessageBoxHook = std::function<int(const MessageBoxCall&)>;
void SetMessageBoxHook(MessageBoxHook hook);

// While a hook is set, MessageBeep calls it instead of sounding.
using BeepHook = std::function<void(UINT type)>;
void SetBeepHook(BeepHook hook);

// A window's handle, and the window behind a handle of this process.
HWND HandleOf(QWidget* window);
QWidget* WidgetOf(HWND handle);

}  // namespace framework
