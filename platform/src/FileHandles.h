// The handles of CreateFileA, as the other file functions of the platform
// reach them.
#pragma once

#include <win/types.h>

namespace platform {

// The descriptor behind a handle and the access it was opened with; false
// for a handle that is not open.
bool HandleDescriptor(HANDLE handle, int& fd, DWORD& access);

}  // namespace platform
