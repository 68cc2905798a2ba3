// The shell: starting programs and opening documents and addresses.
#pragma once

#include "types.h"

// Show modes of a started program's window.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5
#define SW_RESTORE 9

// The codes of 32 or less that ShellExecuteA answers with when nothing starts.
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

// Opens file with its default action (verb null, "" or "open"):
// - "http:", "https:" and "mailto:" addresses go to the host's opener
//   (xdg-open on the host PATH);
// - a bare name is looked up in C:\WINDOWS\system32, then C:\WINDOWS, and
//   nowhere else; a name with a separator or a drive is that path only. A name
//   without extension is also tried with ".exe", and "X.exe" also as the host
//   executable "X";
// - a program is started directly, with parameters split as Windows splits a
//   command line; a ".msc" document is opened with system32's mmc.exe.
// Nothing is waited for. Returns a code greater than 32 when the process was
// started; else SE_ERR_FNF when there is no such file, SE_ERR_PNF when the
// directory is no folder, SE_ERR_NOASSOC when nothing opens the file, or
// another code of 32 or less when the start failed.
HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        int showCommand);
