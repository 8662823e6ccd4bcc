#include "runtime/platform/linux/terminal/tty_modes.h"

#include <signal.h>
#include <unistd.h>

#include "runtime/platform/linux/terminal/output_buffer.h"

namespace platform::terminal {

namespace {

// One terminal per process, reachable from a signal handler.
int terminalInput = -1;
int terminalOutput = -1;
bool modesSaved = false;
termios savedModes;
volatile sig_atomic_t keyModeOn = 0;
volatile sig_atomic_t keyboardFlagsPushed = 0;

void WriteLiteral(const char* bytes, std::size_t size) {
  if (terminalOutput >= 0) WriteAll(terminalOutput, bytes, size);
}

}  // namespace

bool SaveTerminalModes(int inputFd, int outputFd) {
  if (modesSaved) return true;
  if (tcgetattr(inputFd, &savedModes) != 0) return false;
  terminalInput = inputFd;
  terminalOutput = outputFd;
  modesSaved = true;
  return true;
}

const termios& SavedTerminalModes() { return savedModes; }

void EnterKeyMode() {
  if (!modesSaved) return;
  termios keys = savedModes;
  keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  keys.c_lflag |= ISIG;
  keys.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
  keys.c_cc[VMIN] = 1;
  keys.c_cc[VTIME] = 0;
  keyModeOn = 1;
  tcsetattr(terminalInput, TCSANOW, &keys);
}

void EnterLineMode() {
  if (!modesSaved) return;
  tcsetattr(terminalInput, TCSANOW, &savedModes);
  keyModeOn = 0;
}

void PushKeyboardFlags(unsigned flags) {
  char push[16] = "\x1b[>";
  std::size_t size = 3;
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + flags % 10);
    flags /= 10;
  } while (flags != 0);
  while (count > 0) push[size++] = digits[--count];
  push[size++] = 'u';
  keyboardFlagsPushed = 1;  // before the write: a pop too many is harmless, one too few is not
  WriteLiteral(push, size);
}

void PopKeyboardFlags() {
  if (!keyboardFlagsPushed) return;
  WriteLiteral("\x1b[<u", 4);
  keyboardFlagsPushed = 0;
}

void RestoreTerminal() {
  PopKeyboardFlags();
  WriteLiteral("\x1b[0m", 4);
  if (keyModeOn) {
    tcsetattr(terminalInput, TCSANOW, &savedModes);
    keyModeOn = 0;
  }
}

}  // namespace platform::terminal
