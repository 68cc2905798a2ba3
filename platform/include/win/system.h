// System facts: the running module, the Windows folder, memory.
#pragma once

#include "types.h"

// The running program's full path as a Z: path; returns the characters
// copied without the terminator (size when the path was cut).
DWORD GetModuleFileNameA(HMODULE module, LPSTR filename, DWORD size);
