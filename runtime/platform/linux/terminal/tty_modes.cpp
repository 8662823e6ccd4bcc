#include "runtime/platform/linux/terminal/tty_modes.h"

#include <poll.h>
#include <signal.h>
#include <time.h>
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
volatile sig_atomic_t queryOutstanding = 0;
volatile sig_atomic_t givenBack = 0;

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
  givenBack = 0;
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

void NoteQuerySent() { queryOutstanding = 1; }
void NoteQueryAnswered() { queryOutstanding = 0; }

// Reads and drops input until the end of a DA1 reply (CSI ? ... c) or the
// deadline; only poll, read and the clock, so it may run in a handler.
void DropOutstandingReply() {
  if (!queryOutstanding || terminalInput < 0) return;
  queryOutstanding = 0;
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  enum { kOutside, kEscape, kBracket, kReply } state = kOutside;
  for (;;) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long waited = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (waited >= kReplyWaitMs) return;
    pollfd input{terminalInput, POLLIN, 0};
    if (poll(&input, 1, static_cast<int>(kReplyWaitMs - waited)) <= 0) continue;
    unsigned char bytes[256];
    const ssize_t got = read(terminalInput, bytes, sizeof bytes);
    if (got <= 0) return;
    for (ssize_t i = 0; i < got; ++i) {
      const unsigned char byte = bytes[i];
      if (byte == 0x1B) {
        state = kEscape;
      } else if (state == kEscape) {
        state = byte == '[' ? kBracket : kOutside;
      } else if (state == kBracket) {
        state = byte == '?' ? kReply : kOutside;
      } else if (state == kReply && byte == 'c') {
        return;
      } else if (state == kReply && (byte < 0x20 || byte > 0x3F)) {
        state = kOutside;
      }
    }
  }
}

void RestoreTerminal() {
  givenBack = 1;
  PopKeyboardFlags();
  WriteLiteral("\x1b[0m", 4);  // SGR 0: the console keeps its colours set between operations
  DropOutstandingReply();
  if (keyModeOn) {
    tcsetattr(terminalInput, TCSANOW, &savedModes);
    keyModeOn = 0;
  }
}

bool TerminalGivenBack() { return givenBack != 0; }

}  // namespace platform::terminal
