// The terminal's size, and the notice of its changes: the SIGWINCH handler
// only sets a flag and writes a byte to a pipe that the input wait watches.
#pragma once

#include "runtime/platform/console.h"

namespace platform::terminal {

// Columns and rows of the terminal on `fd`; 80 x 25 where it cannot tell.
Point QueryWindowSize(int fd);

// Starts noticing size changes; returns the file descriptor that becomes
// readable on a change (for poll), or -1.
int WatchWindowSize();

// Whether the size changed since the last call.
bool WindowSizeChanged();

}  // namespace platform::terminal
