// The console of the run: the terminal on standard input and output when
// both are it, else the controlling terminal (/dev/tty), else line mode.
#include "runtime/platform/system_console.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/errorstop.h"
#include "runtime/platform/files.h"
#include "runtime/platform/linux/terminal/line_mode_console.h"
#include "runtime/platform/linux/terminal/terminal_console.h"
#include "runtime/platform/linux/terminal/tty_modes.h"

namespace platform {

namespace {

using terminal::LineModeConsole;
using terminal::TerminalConsole;
using terminal::TerminalHandles;

bool SameTerminal(int a, int b) {
  struct stat first {}, second {};
  return isatty(a) && isatty(b) && fstat(a, &first) == 0 && fstat(b, &second) == 0 &&
         first.st_rdev == second.st_rdev;
}

TerminalConsole* StartTerminal(int inputFd, int outputFd, TerminalHandles handles) {
  static TerminalConsole console(inputFd, outputFd, handles);
  if (!console.Start()) return nullptr;
  rt::AtExitRestore(terminal::RestoreTerminal);
  AttachConsoleStream(&console);
  return &console;
}

Console& StartLineMode() {
  static LineModeConsole console(STDIN_FILENO, STDOUT_FILENO);
  AttachConsoleStream(&console);
  return console;
}

Console& PickConsole() {
  if (SameTerminal(STDIN_FILENO, STDOUT_FILENO)) {
    const TerminalHandles handles{true, true, SameTerminal(STDERR_FILENO, STDIN_FILENO)};
    if (TerminalConsole* console = StartTerminal(STDIN_FILENO, STDOUT_FILENO, handles)) {
      return *console;
    }
  }
  // A standard handle redirected: the pages and keys use the controlling
  // terminal, and the redirected handles carry only what is written or read
  // there outside the console.
  const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty >= 0) {
    const TerminalHandles handles{isatty(STDIN_FILENO) != 0, isatty(STDOUT_FILENO) != 0,
                                  isatty(STDERR_FILENO) != 0};
    if (TerminalConsole* console = StartTerminal(tty, tty, handles)) return *console;
    close(tty);
  }
  return StartLineMode();
}

}  // namespace

Console& SystemConsole() {
  static Console& console = PickConsole();
  return console;
}

}  // namespace platform
