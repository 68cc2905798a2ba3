// Lets a test see every FlushFileBuffers at the moment it makes a file
// durable, to check what had been written (and what not yet) by then.
#pragma once

#include <win/types.h>

#include <functional>

namespace platform {

// Called after each successful FlushFileBuffers with its handle; an empty
// function stops the observing.
void ObserveFlushes(std::function<void(HANDLE)> observer);

}  // namespace platform
