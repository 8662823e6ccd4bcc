#include "runtime/platform/linux/terminal/tty_modes.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "runtime/platform/linux/terminal/clock.h"
#include "runtime/platform/linux/terminal/output_buffer.h"

namespace platform::terminal {

namespace {

// One terminal per process, reachable from a signal handler.
int terminalInput = -1;
int terminalOutput = -1;
bool modesSaved = false;
termios savedModes;
volatile sig_atomic_t ownModesOn = 0;  // key mode or our line mode
volatile sig_atomic_t keyModeOn = 0;
volatile sig_atomic_t keyboardFlagsPushed = 0;
volatile sig_atomic_t givenBack = 0;  // the way out has begun (RestoreTerminal)
// DA1 answers still to come, and when the last query went out.
volatile sig_atomic_t answersOutstanding = 0;
std::atomic<std::int64_t> lastQuerySentMs{0};
// What was typed for the program but not read when it was stopped.
constexpr std::size_t kHeldCapacity = 4096;
unsigned char heldInput[kHeldCapacity];
volatile sig_atomic_t heldSize = 0;

// With ISIG on for the interrupt key, the other signal characters would
// still act: they are switched off for the whole run, so that they come as
// plain keys (in line mode as bytes of the line). In key mode the
// characters of canonical input (ICANON), of IEXTEN (literal next, word
// erase, reprint, discard) and of flow control (IXON) do nothing while
// those are off.
constexpr int kSignalCharactersOff[] = {
    VQUIT, VSUSP,
#ifdef VDSUSP
    VDSUSP,
#endif
};

void WriteLiteral(const char* bytes, std::size_t size) {
  if (terminalOutput >= 0) WriteAll(terminalOutput, bytes, size);
}

void SetModes(int when, const termios& modes) {
  while (tcsetattr(terminalInput, when, &modes) != 0 && errno == EINTR) {
  }
}

termios WithoutSignalCharacters(termios modes) {
  for (int character : kSignalCharactersOff) modes.c_cc[character] = _POSIX_VDISABLE;
  return modes;
}

// The saved modes back, the input flushed or kept.
void GiveModesBack(int when) {
  if (!ownModesOn) return;
  SetModes(when, savedModes);
  ownModesOn = 0;
  keyModeOn = 0;
}

// Asks for the primary device attributes, which every terminal answers.
void AskForAttributes() {
  lastQuerySentMs = NowMs();
  answersOutstanding = answersOutstanding + 1;
  WriteLiteral("\x1b[c", 3);  // DA1
}

// Reads and drops input until every outstanding query has its answer (the
// end of a DA1 reply, CSI ? ... c), or until kReplyWaitMs after the last
// query went out; only poll, read and the clock, so it may run in a handler.
void DropUntilAnswered() {
  if (answersOutstanding == 0 || terminalInput < 0) return;
  const std::int64_t deadline = lastQuerySentMs + kReplyWaitMs;
  enum { kOutside, kEscape, kBracket, kReply } state = kOutside;
  for (;;) {
    const std::int64_t remaining = deadline - NowMs();
    if (remaining <= 0) break;
    pollfd input{terminalInput, POLLIN, 0};
    const int ready = poll(&input, 1, static_cast<int>(remaining));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    unsigned char bytes[256];
    const ssize_t got = read(terminalInput, bytes, sizeof bytes);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t i = 0; i < got && answersOutstanding > 0; ++i) {
      const unsigned char byte = bytes[i];
      if (byte == 0x1B) {
        state = kEscape;
      } else if (state == kEscape) {
        state = byte == '[' ? kBracket : kOutside;
      } else if (state == kBracket) {
        state = byte == '?' ? kReply : kOutside;
      } else if (state == kReply && byte == 'c') {
        answersOutstanding = answersOutstanding - 1;
        state = kOutside;
      } else if (state == kReply && (byte < 0x20 || byte > 0x3F)) {
        state = kOutside;
      }
    }
    if (answersOutstanding == 0) break;
  }
  answersOutstanding = 0;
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
  termios keys = WithoutSignalCharacters(savedModes);
  keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  keys.c_lflag |= ISIG;
  keys.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
  keys.c_cc[VMIN] = 1;
  keys.c_cc[VTIME] = 0;
  ownModesOn = 1;
  keyModeOn = 1;
  givenBack = 0;
  SetModes(TCSANOW, keys);
}

void EnterLineMode() {
  if (!modesSaved) return;
  ownModesOn = 1;
  keyModeOn = 0;
  SetModes(TCSANOW, WithoutSignalCharacters(savedModes));
}

void PushKeyboardFlags(unsigned flags) {
  char push[16] = "\x1b[>";
  char* end = std::to_chars(push + 3, push + sizeof push - 1, flags).ptr;
  *end++ = 'u';
  const auto size = static_cast<std::size_t>(end - push);
  keyboardFlagsPushed = 1;  // before the write: a pop too many is harmless, one too few is not
  WriteLiteral(push, size);
}

void PopKeyboardFlags() {
  if (!keyboardFlagsPushed) return;
  WriteLiteral("\x1b[<u", 4);
  keyboardFlagsPushed = 0;
}

void NoteQuerySent() {
  lastQuerySentMs = NowMs();
  answersOutstanding = 1;
}

void NoteQueryAnswered() { answersOutstanding = 0; }

bool InTerminalForeground() {
  if (terminalInput < 0) return false;
  const pid_t foreground = tcgetpgrp(terminalInput);
  return foreground < 0 || foreground == getpgrp();
}

// A stopped or background process has given everything back already; the
// terminal's modes then belong to whoever holds it.
void RestoreTerminal() {
  givenBack = 1;
  if (!modesSaved || !InTerminalForeground()) return;
  const bool releasesMayFollow = keyboardFlagsPushed && keyModeOn;
  PopKeyboardFlags();
  WriteLiteral("\x1b[0m", 4);  // SGR 0: the console keeps its colours set between operations
  // The release of the last key may be on its way, sent before the
  // terminal saw the pop; the answer to a query asked behind the pop comes
  // after it.
  if (releasesMayFollow) AskForAttributes();
  if (keyModeOn) DropUntilAnswered();
  GiveModesBack(TCSAFLUSH);
  answersOutstanding = 0;
}

// Takes off the terminal what waits there unread, a line typed in line
// mode but not ended included (the terminal leaves canonical input for
// that), so that the shell does not read it while the program is stopped.
void HoldWaitingInput() {
  termios now{};
  if (tcgetattr(terminalInput, &now) != 0) return;
  now.c_lflag &= ~static_cast<tcflag_t>(ICANON);
  now.c_cc[VMIN] = 0;
  now.c_cc[VTIME] = 0;
  SetModes(TCSANOW, now);
  for (;;) {
    const std::size_t held = static_cast<std::size_t>(heldSize);
    if (held == kHeldCapacity) return;
    const ssize_t got = read(terminalInput, heldInput + held, kHeldCapacity - held);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    heldSize = static_cast<sig_atomic_t>(held + static_cast<std::size_t>(got));
  }
}

void SuspendTerminal() {
  if (!modesSaved || !InTerminalForeground()) return;
  PopKeyboardFlags();
  WriteLiteral("\x1b[0m", 4);  // SGR 0
  if (keyModeOn) DropUntilAnswered();  // only the start-up query's answer, within its time
  if (ownModesOn) HoldWaitingInput();
  GiveModesBack(TCSANOW);
}

std::size_t TakeHeldInput(std::uint8_t* bytes, std::size_t room) {
  const std::size_t held = static_cast<std::size_t>(heldSize);
  const std::size_t taken = std::min(held, room);
  std::memcpy(bytes, heldInput, taken);
  std::memmove(heldInput, heldInput + taken, held - taken);
  heldSize = static_cast<sig_atomic_t>(held - taken);
  return taken;
}

bool TerminalGivenBack() { return givenBack != 0; }

}  // namespace platform::terminal
