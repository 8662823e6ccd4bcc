// Setting a terminal's modes in one system call.
#pragma once

#include <termios.h>

namespace platform::terminal {

// Sets `modes` on the terminal `fd` at once (TCSANOW), retried over EINTR;
// whether the terminal took them. One TCSETS, where the C library's
// tcsetattr reads the modes before and after (three calls) to catch a
// control-flag change that a pseudo-terminal ignores: the console only
// ever sets modes whose control flags are the terminal's own.
bool SetModesNow(int fd, const termios& modes);

}  // namespace platform::terminal
