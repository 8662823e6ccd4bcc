// The console of the platform the program runs on: on Linux the controlling
// terminal, or plain line mode when there is none; on Windows the console
// the process is attached to.
#pragma once

#include "runtime/platform/console.h"

namespace platform {

// Made on the first call and kept for the whole run.
Console& SystemConsole();

// What the system console must give back on every way out (the terminal's
// modes, the last row of a transcript), or nullptr; safe in a signal
// handler. The start-up puts it on the restore list once SystemConsole is
// made.
using ConsoleRestore = void (*)();
ConsoleRestore SystemConsoleRestore();

}  // namespace platform
