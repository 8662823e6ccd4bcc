// The console of the run: the terminal on standard input and output when
// both are it, else the controlling terminal (/dev/tty), else line mode;
// line mode too on a terminal that takes no control sequences (TERM=dumb).
#include "runtime/platform/system_console.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "runtime/platform/files.h"
#include "runtime/platform/linux/descriptors.h"
#include "runtime/platform/linux/signals.h"
#include "runtime/platform/linux/terminal/line_mode_console.h"
#include "runtime/platform/linux/terminal/terminal_charset.h"
#include "runtime/platform/linux/terminal/terminal_console.h"
#include "runtime/platform/linux/terminal/terminal_link.h"

namespace platform {

namespace {

using terminal::LineModeConsole;
using terminal::TerminalConsole;
using terminal::TerminalHandles;

// The character device a descriptor is on; `character` false for anything else.
struct Device {
  bool character = false;
  dev_t number = 0;
};

Device DeviceOf(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode)) return {};
  return {true, status.st_rdev};
}

bool SameDevice(Device a, Device b) { return a.character && b.character && a.number == b.number; }

// Two descriptors on one character device, which is a terminal.
bool SameTerminal(int a, int b) { return SameDevice(DeviceOf(a), DeviceOf(b)) && isatty(a); }

struct TerminalChoice {
  int input;
  int output;
  TerminalHandles handles;
  termios found;  // its modes as found
};

// The terminal on standard input and output when both are it; else the
// controlling terminal (a standard handle redirected: the pages and keys use
// the terminal, the redirected handles carry only what is written or read
// there outside the console); false when there is none. Standard error on
// the same device as that terminal is that terminal.
bool ChooseTerminal(TerminalChoice& choice) {
  const Device input = DeviceOf(STDIN_FILENO);
  if (SameDevice(input, DeviceOf(STDOUT_FILENO)) && tcgetattr(STDIN_FILENO, &choice.found) == 0) {
    const bool errorToo = SameDevice(DeviceOf(STDERR_FILENO), input);
    choice.input = STDIN_FILENO;
    choice.output = STDOUT_FILENO;
    choice.handles = {true, true, errorToo};
    return true;
  }
  const int tty = AboveStandardHandles(open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC), true);
  if (tty < 0) return false;
  if (tcgetattr(tty, &choice.found) != 0) {
    close(tty);
    return false;
  }
  choice.input = tty;
  choice.output = tty;
  choice.handles = {isatty(STDIN_FILENO) != 0, isatty(STDOUT_FILENO) != 0,
                    isatty(STDERR_FILENO) != 0};
  return true;
}

LineModeConsole* lineMode = nullptr;
ConsoleRestore restore = nullptr;

// At the normal end the row being written still goes out. A signal's way
// out leaves the transcript where it stands: the main code writes its rows
// with the signals not held, and may be waiting in a write that a full
// pipe or a stopped terminal holds, whose bytes must not go out twice.
void FinishLineMode() {
  if (lineMode != nullptr && !EndingBySignal()) lineMode->FinishTranscript();
}

// TERM=dumb names a terminal (an editor's shell buffer, a log pane) that
// shows text and nothing more. An unset TERM says nothing of the terminal:
// it is mostly an environment cleared by env -i or a service manager in
// front of an ordinary terminal, which takes the control sequences.
bool TakesControlSequences() {
  const char* type = getenv("TERM");
  return type == nullptr || std::strcmp(type, "dumb") != 0;
}

Console& StartLineMode() {
  // A terminal as standard input and output shows the lines as they are
  // typed; the transcript does not show them again.
  static LineModeConsole console(STDIN_FILENO, STDOUT_FILENO,
                                 SameTerminal(STDIN_FILENO, STDOUT_FILENO));
  lineMode = &console;
  restore = FinishLineMode;
  AttachConsoleStream(&console);
  return console;
}

Console& PickConsole() {
  terminal::ChooseTerminalCharset();
  TerminalChoice choice;
  if (TakesControlSequences() && ChooseTerminal(choice)) {
    static TerminalConsole console(choice.input, choice.output, choice.handles, choice.found);
    console.Start();
    restore = terminal::RestoreTerminal;
    AttachConsoleStream(&console);
    return console;
  }
  return StartLineMode();
}

}  // namespace

Console& SystemConsole() {
  static Console& console = PickConsole();
  return console;
}

ConsoleRestore SystemConsoleRestore() { return restore; }

}  // namespace platform
