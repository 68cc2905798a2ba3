// The C runtime's file opening on Windows paths.
#pragma once

#include <cstdio>

// fopen with a Windows path and the C runtime's modes: r, w, a, optionally
// with + and with t (text, the default) or b (binary); w may add x, which
// creates a new file only and fails with EEXIST when anything, a link
// included, already has the name. In text mode every LF written is stored as
// CR LF and every CR LF read is delivered as LF. Returns an ordinary stream,
// or null with errno set when the file cannot be opened.
FILE* WinFopen(const char* path, const char* mode);
