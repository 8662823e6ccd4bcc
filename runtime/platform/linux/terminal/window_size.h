// The terminal's size (its changes come as SIGWINCH through the link's
// self-pipe).
#pragma once

#include "runtime/platform/console.h"

namespace platform::terminal {

// Columns and rows of the terminal on `fd`; 80 x 25 where it cannot tell.
Point QueryWindowSize(int fd);

}  // namespace platform::terminal
