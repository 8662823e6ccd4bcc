#include "runtime/platform/linux/terminal/terminal_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "runtime/platform/linux/descriptors.h"
#include "runtime/platform/linux/signals.h"
#include "runtime/platform/linux/terminal/byte_queue.h"
#include "runtime/platform/linux/terminal/clock.h"
#include "runtime/platform/linux/terminal/key_decoder.h"

namespace platform::terminal {

namespace {

enum Mode : int { kFound, kKeys, kLines };

// How long the writes of one way out may wait for the terminal altogether.
constexpr int kWayOutWriteMs = 200;

// The one record. Written by the console with the signals held off and by
// the handlers, which run one at a time.
struct Link {
  bool open = false;
  bool ownTried = false;  // our own file is opened once, when first needed
  int input = -1;   // shared with the shell: the modes are set on it
  int output = -1;
  int own = -1;     // our own file of the terminal, non-blocking
  int wake[2] = {-1, -1};
  bool wakeTried = false;  // the self-pipe is made at the first wait
  // A resize or a continue that came before the self-pipe was made.
  volatile sig_atomic_t resizedEarly = 0;
  volatile sig_atomic_t continuedEarly = 0;
  volatile sig_atomic_t mode = kFound;
  volatile sig_atomic_t kittyCapable = 0;
  volatile sig_atomic_t kittyPushed = 0;
  volatile sig_atomic_t givenBack = 0;
  volatile sig_atomic_t queryOutstanding = 0;
  std::atomic<std::int64_t> querySentMs{0};
  // When the process last went on after a stop (SIGCONT).
  std::atomic<std::int64_t> continuedMs{0};
  // The console is between its look at the mode and the end of a read of
  // the terminal: a stop then leaves the input where it is, so that what
  // the read gets and what waits stay in the order typed.
  volatile sig_atomic_t reading = 0;
  termios found{};
  // Last: it is touched only over a stop or for keys typed before the
  // start, and the start touches as few pages as it can.
  ByteQueue<4096> held;
};
Link link;

static_assert(std::atomic<std::int64_t>::is_always_lock_free);

constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// With the interrupt key left to ISIG as found, the other signal characters
// would still act: they are off for the whole run, so that they come as
// plain keys (in line mode as bytes of the line). In key mode the
// characters of canonical input, of IEXTEN (literal next, word erase,
// reprint, discard) and of flow control do nothing while those are off.
constexpr int kSignalCharactersOff[] = {
    VQUIT, VSUSP,
#ifdef VDSUSP
    VDSUSP,
#endif
};

void OpenOwnFile();

// Our own file, opened at its first use: the start does not wait for the
// open (a first look into /proc costs more than the rest of the start's
// calls), and a way out before any wait opens it itself; -1 where it
// cannot be opened.
int OwnFile() {
  if (!link.ownTried) OpenOwnFile();
  return link.own;
}

// The file the terminal is read on: our own, else the shared one (read
// after a poll).
int Own() { return OwnFile() >= 0 ? link.own : link.input; }

// Writes on our own non-blocking file until all is out or `deadlineMs`
// has passed: a terminal that takes nothing (a frozen link) cannot hold
// the way out.
void WriteBounded(const char* bytes, std::size_t size, std::int64_t deadlineMs) {
  const int fd = OwnFile() >= 0 ? link.own : link.output;
  while (size > 0) {
    const ssize_t written = write(fd, bytes, size);
    if (written > 0) {
      bytes += written;
      size -= static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno != EAGAIN) return;
    const std::int64_t remaining = deadlineMs - NowMs();
    if (remaining <= 0) return;
    // A stopped terminal may say it has room and take nothing: look again
    // every few milliseconds.
    pollfd room{fd, POLLOUT, 0};
    poll(&room, 1, static_cast<int>(std::min<std::int64_t>(remaining, 5)));
  }
}

void SetModes(const termios& modes) {
  RetryInterrupted([&] { return tcsetattr(link.input, TCSANOW, &modes); });
}

termios WithoutSignalCharacters(termios modes) {
  for (int character : kSignalCharactersOff) modes.c_cc[character] = _POSIX_VDISABLE;
  return modes;
}

termios KeyModes() {
  termios keys = WithoutSignalCharacters(link.found);
  keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  keys.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
  keys.c_cc[VMIN] = 1;
  keys.c_cc[VTIME] = 0;
  return keys;
}

// The flags go on only where they are not on: pushes and pops balance.
void PushFlags() {
  if (!link.kittyCapable || link.kittyPushed) return;
  char push[16] = "\x1b[>";
  char* end = std::to_chars(push + 3, push + sizeof push - 1, kKeyboardFlags).ptr;
  *end++ = 'u';
  link.kittyPushed = 1;  // before the write: a pop too many is harmless, one too few is not
  WriteBounded(push, static_cast<std::size_t>(end - push), NowMs() + kWayOutWriteMs);
}

void PopFlags(std::int64_t deadlineMs) {
  if (!link.kittyPushed) return;
  link.kittyPushed = 0;
  WriteBounded("\x1b[<u", 4, deadlineMs);
}

// Whether bytes wait on the terminal, asked without reading them.
bool InputWaiting() {
  int waiting = 0;
  return ioctl(link.input, FIONREAD, &waiting) != 0 || waiting > 0;
}

bool InTerminalForeground() {
  const pid_t foreground = tcgetpgrp(link.input);
  return foreground < 0 || foreground == getpgrp();
}

// Whether a DA1 answer (CSI ? ... c) stands in `bytes`, as the key decoder
// tells it from keys.
bool HoldsAnswer(const std::uint8_t* bytes, std::size_t size) {
  KeyDecoder decoder;
  for (std::size_t at = 0; at < size;) {
    const DecodedInput input = decoder.Decode(bytes + at, size - at, false);
    if (input.kind == DecodedInput::Kind::NeedMore) return false;
    if (input.kind == DecodedInput::Kind::PrimaryAttributes) return true;
    at += std::max<std::size_t>(input.length, 1);
  }
  return false;
}

// Reads what the terminal sends until the answer to the outstanding query
// has come, or kReplyWaitMs after it went out; kept for the program
// (`keep`: over a stop) or dropped (for good).
void AwaitAnswer(bool keep) {
  if (!link.queryOutstanding) return;
  const std::int64_t deadline = link.querySentMs.load() + kReplyWaitMs;
  std::uint8_t dropped[256];
  std::size_t droppedSize = 0;
  const std::size_t keptFrom = link.held.Size();
  for (;;) {
    const std::int64_t remaining = deadline - NowMs();
    if (remaining <= 0) break;
    pollfd input{Own(), POLLIN, 0};
    if (poll(&input, 1, static_cast<int>(remaining)) <= 0) continue;  // the time tells
    std::uint8_t* into = keep ? link.held.End() : dropped + droppedSize;
    const std::size_t room = keep ? link.held.Room() : sizeof dropped - droppedSize;
    if (room == 0) {
      if (keep) break;
      droppedSize = 0;  // a long stream of keys: only the end can hold the answer
      continue;
    }
    const long got = ReadLink(into, room);
    if (got < 0 && errno == EAGAIN) continue;
    if (got <= 0) break;
    if (keep) {
      link.held.Grew(static_cast<std::size_t>(got));
      if (HoldsAnswer(link.held.Data() + keptFrom, link.held.Size() - keptFrom)) break;
    } else {
      droppedSize += static_cast<std::size_t>(got);
      if (HoldsAnswer(dropped, droppedSize)) break;
    }
  }
  if (!keep) link.queryOutstanding = 0;
}

// Takes off the terminal what waits there unread, a line typed in line
// mode but not ended included (the terminal leaves canonical input for
// that), so that the shell does not read it while the program is stopped.
void HoldWaitingInput() {
  termios now{};
  if (tcgetattr(link.input, &now) != 0) return;
  now.c_lflag &= ~static_cast<tcflag_t>(ICANON);
  now.c_cc[VMIN] = 0;
  now.c_cc[VTIME] = 0;
  SetModes(now);
  while (!link.held.Full()) {
    const long got = ReadLink(link.held.End(), link.held.Room());
    if (got <= 0) return;
    link.held.Grew(static_cast<std::size_t>(got));
  }
}

// Gives the terminal back while the program is stopped: flags popped,
// colours reset, what was typed and not read held, the modes as found.
// A background process has nothing to give: the terminal is another's.
void GiveAway() {
  if (!link.open || link.mode == kFound || !InTerminalForeground()) return;
  const std::int64_t deadline = NowMs() + kWayOutWriteMs;
  PopFlags(deadline);
  WriteBounded("\x1b[0m", 4, deadline);  // SGR 0: the console keeps its colours set
  if (!link.reading) {
    if (link.mode == kKeys) AwaitAnswer(true);
    HoldWaitingInput();
  }
  SetModes(link.found);
  link.mode = kFound;
}

void WriteWake(int signal) {
  const char which = static_cast<char>(signal);
  [[maybe_unused]] const ssize_t ignored = write(link.wake[1], &which, 1);
}

void Wake(int signal) {
  const int savedErrno = errno;
  if (signal == SIGCONT) link.continuedMs = NowMs();
  if (link.wake[1] >= 0) {
    WriteWake(signal);
  } else if (signal == SIGWINCH) {
    link.resizedEarly = 1;
  } else if (signal == SIGCONT) {
    link.continuedEarly = 1;
  }
  errno = savedErrno;
}

// Gives the terminal back, then stops by the same signal at its default
// action; once continued (or when the kernel drops the stop, as it does
// for an orphaned process group) the console takes the terminal again.
void OnStop(int signal) {
  const int savedErrno = errno;
  GiveAway();
  TakeDefaultAction(signal);
  errno = savedErrno;
  Wake(SIGCONT);
}

void OnWake(int signal) { Wake(signal); }

// The self-pipe, made at the first wait (none comes before the first page
// is out); what came before it goes in first. Only the pump makes it, and
// a handler that comes meanwhile either notes its signal (no write end
// yet), which goes in here, or writes it in itself.
void OpenWakePipe() {
  link.wakeTried = true;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  link.wake[0] = AboveStandardHandles(ends[0], true);
  link.wake[1] = AboveStandardHandles(ends[1], true);
  if (link.wake[1] < 0) return;
  if (link.resizedEarly) WriteWake(SIGWINCH);
  if (link.continuedEarly) WriteWake(SIGCONT);
  link.resizedEarly = 0;
  link.continuedEarly = 0;
}

// Our own open file of the terminal: non-blocking without touching the
// one the shell shares with us. Where /proc is missing, the terminal's
// name tells. With the signals held, so that no handler opens a second
// one meanwhile.
void OpenOwnFile() {
  const SignalsHeld held;
  if (link.ownTried) return;
  link.ownTried = true;
  constexpr int kFlags = O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  char path[256] = "/proc/self/fd/";
  *std::to_chars(path + 14, path + 32, link.input).ptr = 0;
  int own = open(path, kFlags);
  if (own < 0 && ttyname_r(link.input, path, sizeof path) == 0) own = open(path, kFlags);
  link.own = AboveStandardHandles(own, true);
}

void WatchSignals() {
  const SignalsHeld held;
  sigset_t stops;
  sigemptyset(&stops);
  for (int signal : kStopSignals) sigaddset(&stops, signal);
  for (int signal : kStopSignals) HandleSignal(signal, OnStop, SA_RESTART, &stops);
  HandleSignal(SIGCONT, OnWake, SA_RESTART);
  HandleSignal(SIGWINCH, OnWake, SA_RESTART);
}

}  // namespace

bool OpenLink(int input, int output) {
  if (link.open) return true;
  if (tcgetattr(input, &link.found) != 0) return false;
  link.input = input;
  link.output = output;
  WatchSignals();
  link.open = true;
  return true;
}

const termios& FoundModes() { return link.found; }

std::uint8_t TypedUnderFoundModes(std::uint8_t byte) {
  return byte == '\n' && (link.found.c_iflag & ICRNL) ? '\r' : byte;
}

std::size_t TakeKeyMode() {
  if (!link.open || link.givenBack) return 0;
  // From the background the change would stop us (SIGTTOU, which waits
  // while the signals are held): stop first, and go on in the foreground.
  if (!InTerminalForeground()) raise(SIGTTOU);
  const SignalsHeld held;
  const bool typedUnderFound = link.mode != kKeys;
  SetModes(KeyModes());
  link.mode = kKeys;
  PushFlags();
  if (!typedUnderFound || !InputWaiting()) return 0;
  std::size_t taken = 0;
  std::uint8_t bytes[256];
  for (;;) {
    const long got = ReadLink(bytes, std::min(sizeof bytes, link.held.Room()));
    if (got <= 0) break;
    for (ssize_t i = 0; i < got; ++i) link.held.Push(TypedUnderFoundModes(bytes[i]));
    taken += static_cast<std::size_t>(got);
  }
  return taken;
}

void TakeLineMode() {
  if (!link.open || link.givenBack) return;
  if (!InTerminalForeground()) raise(SIGTTOU);
  const SignalsHeld held;
  PopFlags(NowMs() + kWayOutWriteMs);
  SetModes(WithoutSignalCharacters(link.found));
  link.mode = kLines;
}

void NoteKittyCapable() {
  const SignalsHeld held;
  link.kittyCapable = 1;
  if (link.mode == kKeys) PushFlags();
}

bool KittyFlagsOn() { return link.kittyPushed != 0; }

void NoteQuerySent() {
  link.querySentMs = NowMs();
  link.queryOutstanding = 1;
}

void NoteQueryAnswered() { link.queryOutstanding = 0; }
bool QueryOutstanding() { return link.queryOutstanding != 0; }
std::int64_t QuerySentMs() { return link.querySentMs.load(); }
std::int64_t AnswerDueUntilMs() { return QueryOutstanding() ? QuerySentMs() + kReplyWaitMs : 0; }

int LinkInput() { return Own(); }

long ReadLink(std::uint8_t* bytes, std::size_t size) {
  link.reading = 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  long got = -1;
  if (GivenAwayOverStop()) {
    errno = EAGAIN;  // the console takes the terminal back first
  } else {
    got = RetryInterrupted([&] { return read(Own(), bytes, size); });
  }
  std::atomic_signal_fence(std::memory_order_seq_cst);
  link.reading = 0;
  return got;
}

bool GivenAwayOverStop() { return link.open && !link.givenBack && link.mode == kFound; }

std::int64_t ContinuedMs() { return link.continuedMs.load(); }

std::size_t TakeHeldInput(std::uint8_t* bytes, std::size_t room) {
  // A handler fills it only over a stop, and the continue comes after.
  if (link.held.Empty()) return 0;
  const SignalsHeld held;
  return link.held.TakeInto(bytes, room);
}

int WakeInput() {
  if (!link.wakeTried) OpenWakePipe();
  return link.wake[0];
}

Wakes TakeWakes() {
  Wakes wakes;
  char which[64];
  for (;;) {
    const ssize_t got = link.wake[0] >= 0 ? read(link.wake[0], which, sizeof which) : -1;
    if (got <= 0) break;
    for (ssize_t i = 0; i < got; ++i) {
      if (which[i] == SIGWINCH) wakes.resized = true;
      if (which[i] == SIGCONT) wakes.continued = true;
    }
  }
  return wakes;
}

void RestoreTerminal() {
  const SignalsHeld held;
  if (link.givenBack || !link.open) return;
  link.givenBack = 1;
  if (link.mode == kFound || !InTerminalForeground()) return;
  const std::int64_t deadline = NowMs() + kWayOutWriteMs;
  const bool releasesMayFollow = link.kittyPushed && link.mode == kKeys;
  PopFlags(deadline);
  WriteBounded("\x1b[0m", 4, deadline);  // SGR 0
  // The release of the last key may be on its way, sent before the
  // terminal saw the pop; the answer to a query asked behind the pop
  // comes after it.
  if (releasesMayFollow) {
    WriteBounded("\x1b[c", 3, deadline);  // DA1
    NoteQuerySent();
  }
  if (link.mode == kKeys) AwaitAnswer(false);
  SetModes(link.found);
  tcflush(link.input, TCIFLUSH);
  link.mode = kFound;
}

bool TerminalGivenBack() { return link.givenBack != 0; }

}  // namespace platform::terminal
