// Descriptors that the program opens itself never take the place of a
// closed standard handle (0, 1, 2): what is meant for a closed standard
// output must fail there, not land in a file or on the terminal.
#pragma once

#include <cstddef>

namespace platform {

// Returns `fd` itself when it is 3 or above; otherwise a copy at 3 or above
// (close-on-exec when asked) and `fd` is closed. -1 with errno set when no
// copy can be made (`fd` is closed then too).
int AboveStandardHandles(int fd, bool closeOnExec);

// Writes all of `bytes` to `fd`, continuing short and interrupted writes,
// and on a non-blocking descriptor waiting as if it blocked; `written`
// counts what went out. False when the descriptor fails: errno tells why,
// 0 when a write took nothing.
bool WriteAll(int fd, const void* bytes, std::size_t size, std::size_t* written = nullptr);

}  // namespace platform
