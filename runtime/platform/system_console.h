// The console of the platform the program runs on: on Linux the controlling
// terminal, or plain line mode when there is none; on Windows the console
// the process is attached to.
#pragma once

#include "runtime/platform/console.h"

namespace platform {

// Made on the first call and kept for the whole run.
Console& SystemConsole();

}  // namespace platform
