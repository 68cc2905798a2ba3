// The C runtime's file opening on Windows paths.
#pragma once

#include <cstdio>

// fopen with a Windows path and the C runtime's modes: r, w, a, optionally
// with + and with t (text, the default) or b (binary); w may add x, which
// creates a new file only and fails with EEXIST when anything, a link
// included, already has the name. In text mode every LF written is stored as
// CR LF and every CR LF read is delivered as LF, and whatever the stream
// hands on to the file at once is written in one write: an unbuffered stream
// in append mode ("a") appends each fwrite whole, whoever else appends to the
// file at the same moment. Returns an ordinary stream, or null with errno set
// when the file cannot be opened.
FILE* WinFopen(const char* path, const char* mode);
