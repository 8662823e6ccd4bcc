// The terminal console's pump and keys: the one poll (the terminal and the
// link's self-pipe: resizes and continues), the terminal's bytes read and
// decoded into key events and the replies to our queries, the interrupt
// key under the kitty protocol, and pauses that read on meanwhile.

#include "runtime/platform/linux/terminal/terminal_console.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "runtime/platform/linux/clock.h"
#include "runtime/platform/linux/terminal/terminal_link.h"
#include "runtime/platform/scan_codes.h"

namespace platform::terminal {

namespace {

// GNU screen's terminal type in its secondary DA reply ('S'); it erases
// without the background colour.
constexpr std::uint32_t kGnuScreen = 83;
// The end of a pause that is slept without reading the terminal.
constexpr std::int64_t kLastStretchNs = 1 * kNsPerMs;

}  // namespace

// The pump decodes what it reads; a take only looks at the queue.
bool TerminalConsole::TakeEvent(InputEvent& event) {
  TakeTerminal();
  LeaveDataLineMode();
  return keys_.TakeEvent(event);
}

void TerminalConsole::WaitForInput() {
  TakeTerminal();
  LeaveDataLineMode();
  if (keys_.HasEvents() || keys_.Ended()) return;
  Pump(-1);
}

void TerminalConsole::Sleep(std::uint32_t milliseconds) {
  // Bytes that come meanwhile are read and decoded, so that the replies to
  // our queries are seen; keys stay queued. The deadline is kept to the
  // nanosecond, so that the pause ends on time; and as ppoll() may wake a
  // thousandth of its timeout late, its wait ends a little before the
  // deadline, and the rest is slept to the deadline itself.
  LeaveDataLineMode();
  const std::int64_t deadline = NowNs() + static_cast<std::int64_t>(milliseconds) * kNsPerMs;
  Draw();  // what is still to draw shows now, within the pause's time
  for (;;) {
    const std::int64_t remaining = deadline - NowNs();
    if (remaining <= 0) return;
    if (remaining > kLastStretchNs && !keys_.Full()) {
      Pump(remaining - kLastStretchNs);
    } else {
      SleepUntil(deadline);
    }
  }
}

// The one wait of the console: for the terminal and the link's self-pipe,
// no longer than `timeoutNs` (for ever when negative). A resize or a
// continue that came is handled here. In key mode the terminal's bytes are
// read and decoded at once; whether some came. The wait ends when the wait
// of an unfinished start runs out, which is then decided after what came
// until then: a start whose wait ran out before the pump was called is
// decided at once, without a wait, before anything more is read (those
// bytes came after its time). In line mode the line reader reads: whether
// the terminal has a line.
bool TerminalConsole::Pump(std::int64_t timeoutNs) {
  Draw();  // nothing of ours waits while we wait
  if (!LineModeWanted()) {
    if (keys_.WaitedOut()) {
      DecodeBytes();
      return false;
    }
    const std::int64_t limitMs = keys_.WaitLimitMs();
    if (limitMs >= 0 && (timeoutNs < 0 || limitMs * kNsPerMs < timeoutNs)) {
      timeoutNs = limitMs * kNsPerMs;
    }
  }
  // Once the keys have ended the terminal only hangs up again; the line
  // reader still reads there, to find the end of the data.
  const bool watchInput = LineModeWanted() || !keys_.Ended();
  pollfd watched[2] = {{watchInput ? InputFile() : -1, POLLIN, 0}, {WakeInput(), POLLIN, 0}};
  const timespec timeout = TimespecOf(timeoutNs);
  const int ready = ppoll(watched, 2, timeoutNs < 0 ? nullptr : &timeout, nullptr);
  bool came = false;
  if (ready > 0 && watched[1].revents != 0) {
    const Wakes wakes = TakeWakes();
    if (wakes.continued) Continued();
    if (wakes.resized) Resized();
  }
  if (ready > 0 && watched[0].revents != 0) came = LineModeWanted() || ReadBytes();
  if (!LineModeWanted()) DecodeBytes();
  return came;
}

bool TerminalConsole::Awaiting(Awaited awaited) const {
  return awaited == Awaited::Probe ? QueryOutstanding() : keys_.Decoder().CursorReportDue();
}

// Reads and decodes while the reply is awaited (the decoder's reply ends
// the wait) and the deadline has not passed.
void TerminalConsole::AwaitReply(Awaited awaited, std::int64_t deadlineMs) {
  while (Awaiting(awaited) && !keys_.Ended()) {
    const std::int64_t remaining = deadlineMs - NowMs();
    if (remaining <= 0) return;
    Pump(remaining * kNsPerMs);
  }
}

bool TerminalConsole::ReadBytes() {
  if (keys_.Full()) return false;
  const long got = ReadLink(keys_.Space(), keys_.Room());
  if (got > 0) {
    keys_.Arrived(static_cast<std::size_t>(got));
    return true;
  }
  // EAGAIN: nothing now, or a stop gave the terminal away; its continue
  // comes through the self-pipe, with what the stop held, before more is read.
  if (got == 0 || errno != EAGAIN) {
    // The terminal hung up. The kernel's SIGHUP may still be on its way (it
    // cuts the terminal's files off first and signals after); the run ends by
    // it now, whichever comes first. Where SIGHUP is ignored or blocked,
    // every key read is Enter from here on, so the run ends by itself.
    keys_.End();
    raise(SIGHUP);
  }
  return false;
}

void TerminalConsole::DecodeBytes() {
  keys_.Decode([this](const DecodedInput& input) { return Take(input); });
}

// What the link held for the keys (typed before the start, before a stop,
// or under the modes as found) joins the queue, decoded at once; how many
// bytes that was.
std::size_t TerminalConsole::TakeHeldKeys() {
  const std::size_t taken = TakeHeldInput(keys_.Space(), keys_.Room());
  keys_.Arrived(taken);
  DecodeBytes();
  return taken;
}

// A decoded key or reply; whether it is a key for the queue.
bool TerminalConsole::Take(const DecodedInput& input) {
  using Kind = DecodedInput::Kind;
  switch (input.kind) {
    case Kind::Key:
      if (!IsInterrupt(input.event)) return true;
      kill(0, SIGINT);
      break;
    case Kind::KeyboardFlags:
      if (QueryOutstanding()) NoteKittyCapable();
      break;
    case Kind::SecondaryAttributes:
      if (QueryOutstanding() && input.number == kGnuScreen) renderer_.SetBackgroundColourErase(false);
      break;
    case Kind::PrimaryAttributes:
      NoteQueryAnswered();
      break;
    case Kind::CursorPosition:
      cursorReport_ = {static_cast<int>(input.column), static_cast<int>(input.row)};
      break;
    case Kind::NeedMore:
    case Kind::Nothing:
      break;
  }
  return false;
}

// With the kitty protocol the interrupt key comes as a key sequence, which
// the kernel does not see: the console raises its signal as the kernel
// would, by the same rule, ISIG and the interrupt character as found.
// (Quit and suspend are plain keys in either mode.)
bool TerminalConsole::IsInterrupt(const InputEvent& event) const {
  const termios& found = FoundModes();
  return KittyFlagsOn() && event.keyDown && event.character != 0 && (found.c_lflag & ISIG) &&
         event.character == found.c_cc[VINTR];
}

}  // namespace platform::terminal
