// What a test reads of a terminal and a process from outside: whether the
// modes that `stty -g` printed have canonical input on, whether a process
// is stopped.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <string>

#include "tests/support/linux/command.h"

namespace test_support {

inline bool Canonical(const std::string& modes) {
  std::size_t at = 0;
  for (int field = 0; field < 3; ++field) at = modes.find(':', at) + 1;  // iflag:oflag:cflag:lflag
  return (std::stoul(modes.substr(at), nullptr, 16) & ICANON) != 0;
}

// Its state in /proc is T.
inline bool Stopped(pid_t pid) {
  const std::string stat = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t end = stat.rfind(')');
  return end != std::string::npos && stat.compare(end + 2, 1, "T") == 0;
}

}  // namespace test_support
