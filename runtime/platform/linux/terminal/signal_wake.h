// A signal that a handler only notes: a flag, and a pipe whose read end
// wakes the console's poll() (the self-pipe). The console does the work
// outside the handler when it takes the note.
#pragma once

#include <signal.h>

namespace platform::terminal {

class SignalWake {
 public:
  // Opens the pipe once (close-on-exec, non-blocking, above the standard
  // handles); returns its read end for poll(), or -1.
  int Open();
  // In the handler: notes the signal and wakes the pipe. Async-signal-safe;
  // keeps errno.
  void Note();
  // Whether a signal was noted since the last call; empties the pipe.
  bool Take();

 private:
  volatile sig_atomic_t noted_ = 0;
  int pipe_[2] = {-1, -1};
};

}  // namespace platform::terminal
