// The Win32 surface of the emulated machine, declared from its documented
// behaviour. Code above the platform layer includes this header only.
#pragma once

#include "win/types.h"
#include "win/codepage.h"
#include "win/files.h"
#include "win/filelock.h"
#include "win/folders.h"
#include "win/registry.h"
#include "win/shell.h"
#include "win/system.h"
#include "win/process.h"
#include "win/window.h"
