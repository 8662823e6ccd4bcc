// The console of the platform the program runs on: on Linux the controlling
// terminal, or plain line mode when there is none; on Windows the console
// the process is attached to.
#pragma once

#include "runtime/platform/console.h"

namespace platform {

// Made on the first call and kept for the whole run.
Console& SystemConsole();

// What the system console must give back on every way out (the terminal's
// modes; at the normal end the last row of a transcript too), or nullptr;
// safe in a signal handler, where it ends within a bound. The start-up puts it on the restore list once SystemConsole is
// made.
using ConsoleRestore = void (*)();
ConsoleRestore SystemConsoleRestore();

}  // namespace platform
