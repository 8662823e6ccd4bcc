// The terminal console's keys: the terminal's bytes waited for and read,
// decoded into key events and the replies to our queries, the interrupt key
// under the kitty protocol, and pauses that read on meanwhile.

#include "runtime/platform/linux/terminal/terminal_console.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "runtime/platform/linux/terminal/clock.h"
#include "runtime/platform/linux/terminal/tty_modes.h"
#include "runtime/platform/scan_codes.h"

namespace platform::terminal {

namespace {

// GNU screen's terminal type in its secondary DA reply ('S'); it erases
// without the background colour.
constexpr std::uint32_t kGnuScreen = 83;
// The end of a pause that is slept without reading the terminal.
constexpr std::int64_t kLastStretchNs = 1 * kNsPerMs;

// What a key read yields once the terminal has gone: Enter, so every wait ends.
InputEvent EnterPress() {
  InputEvent enter;
  enter.keyDown = true;
  enter.scanCode = scan::kEnter;
  enter.character = 13;
  return enter;
}

}  // namespace

bool TerminalConsole::TakeEvent(InputEvent& event) {
  NoticeResize();
  LeaveDataLineMode();
  if (events_.Empty()) {
    if (!inputEnded_) WaitForBytes(0);
    DecodeBytes();
  }
  if (events_.Pop(event)) return true;
  if (inputEnded_) {
    event = EnterPress();
    return true;
  }
  return false;
}

void TerminalConsole::WaitForInput() {
  NoticeResize();
  LeaveDataLineMode();
  if (!events_.Empty() || inputEnded_) return;
  out_.Flush();
  int timeout = -1;
  if (pendingSize_ > 0) {
    // The start of a sequence: wait for its rest only so long.
    timeout = static_cast<int>(std::max<std::int64_t>(
        0, kEscapeWaitMs - (NowMs() - lastArrivalMs_)));
  }
  WaitForBytes(timeout);
}

void TerminalConsole::Sleep(std::uint32_t milliseconds) {
  // Bytes that come meanwhile are read and decoded, so that the replies to
  // our queries are seen; keys stay queued. The deadline is kept to the
  // nanosecond, so that the pause ends on time; and as ppoll() may wake a
  // thousandth of its timeout late, its wait ends a little before the
  // deadline, and the rest is slept to the deadline itself.
  LeaveDataLineMode();
  const std::int64_t deadline = NowNs() + static_cast<std::int64_t>(milliseconds) * kNsPerMs;
  for (;;) {
    NoticeResize();
    const std::int64_t remaining = deadline - NowNs();
    if (remaining <= 0) return;
    if (remaining > kLastStretchNs && !inputEnded_ && pendingSize_ < kInputCapacity) {
      if (WaitForBytesNs(remaining - kLastStretchNs)) DecodeBytes();
    } else {
      SleepUntil(deadline);
    }
  }
}

bool TerminalConsole::WaitForBytes(int timeoutMs) {
  return WaitForBytesNs(timeoutMs < 0 ? -1 : timeoutMs * kNsPerMs);
}

// Waits in ppoll() for the terminal, a size change or a continue after a
// stop (no longer than `timeoutNs`, or for ever when it is negative);
// whether the terminal has bytes to read.
bool TerminalConsole::WaitForTerminal(std::int64_t timeoutNs) const {
  pollfd watched[3] = {{input_, POLLIN, 0}, {wake_, POLLIN, 0}, {continueWake_, POLLIN, 0}};
  const timespec timeout = TimespecOf(timeoutNs);
  const int ready = ppoll(watched, 3, timeoutNs < 0 ? nullptr : &timeout, nullptr);
  return ready > 0 && watched[0].revents != 0;
}

// Waits as WaitForTerminal does and reads what came.
bool TerminalConsole::WaitForBytesNs(std::int64_t timeoutNs) {
  if (!WaitForTerminal(timeoutNs)) return false;
  ReadBytes();
  return true;
}

// Reads and decodes while `awaited` stays set (the decoder clears it when
// the reply comes) and the deadline has not passed; a resize or a continue
// meanwhile is drawn.
void TerminalConsole::AwaitReply(const bool& awaited, std::int64_t deadlineMs) {
  while (awaited && !inputEnded_) {
    NoticeResize();
    const std::int64_t remaining = deadlineMs - NowMs();
    if (remaining <= 0) return;
    if (WaitForBytes(static_cast<int>(remaining))) DecodeBytes();
  }
}

void TerminalConsole::ReadBytes() {
  // A sequence start whose wait ran out before these bytes came is decided
  // as it stands first (an Esc, not Alt with the next key).
  if (pendingSize_ > 0 && NowMs() - lastArrivalMs_ >= kEscapeWaitMs) DecodeBytes();
  if (pendingSize_ == kInputCapacity) return;
  const ssize_t got = read(input_, pending_ + pendingSize_, kInputCapacity - pendingSize_);
  if (got > 0) {
    pendingSize_ += static_cast<std::size_t>(got);
    lastArrivalMs_ = NowMs();
  } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
    // The terminal hung up. The kernel's SIGHUP may still be on its way (it
    // cuts the terminal's files off first and signals after); the run ends by
    // it now, whichever comes first. Where SIGHUP is ignored or blocked,
    // every key read is Enter from here on, so the run ends by itself.
    inputEnded_ = true;
    raise(SIGHUP);
  }
}

void TerminalConsole::DecodeBytes() {
  const bool complete = inputEnded_ || NowMs() - lastArrivalMs_ >= kEscapeWaitMs;
  std::size_t offset = 0;
  while (offset < pendingSize_ && !events_.Full()) {
    const DecodedInput input = decoder_.Decode(pending_ + offset, pendingSize_ - offset, complete);
    if (input.kind == DecodedInput::Kind::NeedMore) break;
    Take(input);
    offset += std::max<std::size_t>(input.length, 1);
  }
  pendingSize_ -= offset;
  std::memmove(pending_, pending_ + offset, pendingSize_);
}

void TerminalConsole::Take(const DecodedInput& input) {
  using Kind = DecodedInput::Kind;
  switch (input.kind) {
    case Kind::Key:
      if (IsInterrupt(input.event)) {
        kill(0, SIGINT);
      } else {
        events_.Push(input.event);
      }
      break;
    case Kind::KeyboardFlags:
      if (probing_ && !keyboardProtocol_) {
        PushKeyboardFlags(kKeyboardFlags);
        keyboardProtocol_ = true;
      }
      break;
    case Kind::SecondaryAttributes:
      if (probing_ && input.value == kGnuScreen) renderer_.SetBackgroundColourErase(false);
      break;
    case Kind::PrimaryAttributes:
      probing_ = false;
      NoteQueryAnswered();
      break;
    case Kind::CursorPosition:
      cursorAwaited_ = false;
      cursorReport_ = {static_cast<int>(input.value2), static_cast<int>(input.value)};
      break;
    case Kind::NeedMore:
    case Kind::Nothing:
      break;
  }
}

// With the kitty protocol the interrupt key comes as a key sequence, which
// the kernel does not see: the console raises its signal as the kernel
// would. (Quit and suspend are plain keys in either mode.)
bool TerminalConsole::IsInterrupt(const InputEvent& event) const {
  const termios& saved = SavedTerminalModes();
  return keyboardProtocol_ && event.keyDown && event.character != 0 &&
         (saved.c_lflag & ISIG) && event.character == saved.c_cc[VINTR];
}

}  // namespace platform::terminal
