// Descriptors that the program opens itself never take the place of a
// closed standard handle (0, 1, 2): what is meant for a closed standard
// output must fail there, not land in a file or on the terminal.
#pragma once

namespace platform {

// Returns `fd` itself when it is 3 or above; otherwise a copy at 3 or above
// (close-on-exec when asked) and `fd` is closed. -1 with errno set when no
// copy can be made (`fd` is closed then too).
int AboveStandardHandles(int fd, bool closeOnExec);

}  // namespace platform
