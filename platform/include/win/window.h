// Top-level windows of this desktop session, as FindWindowA sees them.
#pragma once

#include "types.h"

// A top-level window of any process of this session whose class name and
// title both equal the ones given (a null one matches any), or null. Only
// windows that are registered at this moment count: a window of a process
// that has ended, however it ended, is never found.
HWND FindWindowA(LPCSTR className, LPCSTR windowName);
