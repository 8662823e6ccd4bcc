// Descriptors that the program opens itself never take the place of a
// closed standard handle (0, 1, 2): what is meant for a closed standard
// output must fail there, not land in a file or on the terminal.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Returns `fd` itself when it is 3 or above; otherwise a copy at 3 or above
// (close-on-exec when asked) and `fd` is closed. -1 with errno set when no
// copy can be made (`fd` is closed then too).
int AboveStandardHandles(int fd, bool closeOnExec);

// No deadline: a write waits for room as long as it takes.
constexpr std::int64_t kNoDeadline = -1;

// Whether a write on the file waits for room (a blocking file) or returns.
enum class FileWaits { No, Yes };

// The one write-all: writes all of `bytes` to `fd`, continuing short and
// interrupted writes, and waiting for room when the descriptor has none,
// until `deadlineMs` on the monotonic clock (NowMs) at the latest; a way
// out must never wait without a bound for a terminal that takes nothing.
// With a deadline, a file that waits is written a byte at a time, each once
// it has room, so that no write waits past it. `written` counts what went
// out: a part written is never sent again. False when the descriptor fails
// (errno tells why, 0 when a write took nothing) or the deadline passed
// (ETIMEDOUT).
bool WriteAll(int fd, const void* bytes, std::size_t size, std::size_t* written = nullptr,
              std::int64_t deadlineMs = kNoDeadline, FileWaits waits = FileWaits::No);

}  // namespace platform
