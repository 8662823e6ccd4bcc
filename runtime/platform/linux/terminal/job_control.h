// Stops from outside and the continue after them. A stop signal (SIGTSTP,
// SIGTTIN, SIGTTOU) gives the terminal back and stops the process by that
// same signal; SIGCONT, and the stop handler once it goes on, only note that
// the console must take the terminal again and wake its input wait through
// a pipe: the redraw happens in the console, outside any handler.
#pragma once

namespace platform::terminal {

// Installs the handlers; returns the descriptor that becomes readable when
// the process goes on after a stop (for poll), or -1.
int WatchJobControl();

// Whether the process went on after a stop since the last call.
bool Continued();

}  // namespace platform::terminal
