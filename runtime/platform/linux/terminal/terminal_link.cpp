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
#include <string_view>

#include "runtime/platform/linux/clock.h"
#include "runtime/platform/linux/descriptors.h"
#include "runtime/platform/linux/signals.h"
#include "runtime/platform/linux/terminal/byte_queue.h"
#include "runtime/platform/linux/terminal/key_decoder.h"
#include "runtime/platform/linux/terminal/terminal_modes.h"

namespace platform::terminal {

namespace {

enum Mode : int { kFound, kKeys, kLines };

// How long the writes of one way out may wait for the terminal altogether.
constexpr int kWayOutWriteMs = 200;

// The kitty keyboard flags pushed (31: disambiguate 1, event types 2,
// alternate keys 4, all keys as escape codes 8, associated text 16) and
// popped, the default colours (SGR 0), the primary device attributes asked
// (DA1, which every terminal answers).
constexpr std::string_view kPushFlags = "\x1b[>31u";
constexpr std::string_view kPopFlags = "\x1b[<u";
constexpr std::string_view kDefaultColours = "\x1b[0m";
constexpr std::string_view kAskAttributes = "\x1b[c";

// The one record. Written by the console with the signals held off and by
// the handlers, which run one at a time.
struct Link {
  bool open = false;
  volatile sig_atomic_t ownTried = 0;  // our own file is opened once, when first needed
  int input = -1;   // shared with the shell: the modes are set on it
  int output = -1;
  pid_t group = 0;  // our process group, which only we could change
  int own = -1;     // our own file of the terminal, non-blocking
  volatile sig_atomic_t wake[2] = {-1, -1};
  bool wakeTried = false;  // the self-pipe is made at the first wait
  bool watching = false;   // the handlers are in (from the first key mode on)
  // A resize or a continue that came before the self-pipe was made.
  volatile sig_atomic_t resizedEarly = 0;
  volatile sig_atomic_t continuedEarly = 0;
  volatile sig_atomic_t mode = kFound;
  volatile sig_atomic_t wanted = kKeys;  // the mode the console asked for last
  volatile sig_atomic_t kittyCapable = 0;
  // Whether our flags are on the terminal once what is owed has reached it.
  volatile sig_atomic_t kittyPushed = 0;
  volatile sig_atomic_t givenBack = 0;
  volatile sig_atomic_t queryOutstanding = 0;
  std::atomic<std::int64_t> querySentMs{0};
  // When the process last went on after a stop (SIGCONT), and how often.
  std::atomic<std::int64_t> continuedMs{0};
  volatile sig_atomic_t continues = 0;
  // The number of continues when a read of ours last got bytes: a read
  // from the background fails (SIGTTIN or EIO), and only a stop lets the
  // shell take the terminal, so until the next continue we are known to
  // be in its foreground without asking it again.
  volatile sig_atomic_t foregroundReadAt = -1;
  // The console is between its look at the mode and the end of a read of
  // the terminal: a stop that comes then waits for the read's end (the
  // signal noted, raised again by the read), so that what the read gets
  // always comes before what the stop holds.
  volatile sig_atomic_t reading = 0;
  volatile sig_atomic_t stopAfterRead = 0;
  termios found{};
  // What the terminal was sent and has not taken yet (a way out's writes
  // are bounded): it goes out first at the next chance, the continue, the
  // next mode or the end, from where the terminal stopped taking.
  ByteQueue<64> owed;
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

// Our own file, opened with the first change of the terminal (a first
// look into /proc costs more than the rest of the start's calls, and the
// first page's pause holds it), or at its first use if that comes before;
// -1 where it cannot be opened.
int OwnFile() {
  if (!link.ownTried) {
    const SignalsHeld held;
    OpenOwnFile();
  }
  return link.own;
}

// A read of the terminal that never waits.
long ReadTerminal(std::uint8_t* bytes, std::size_t size) {
  if (OwnFile() >= 0) return RetryInterrupted([&] { return read(link.own, bytes, size); });
  // The shared file blocks: it is read only where a look just before found
  // something (bytes, a line, its end, a hang-up), with the signals held
  // between the two, so that no stop takes it meanwhile.
  const SignalsHeld held;
  pollfd input{link.input, POLLIN, 0};
  if (RetryInterrupted([&] { return poll(&input, 1, 0); }) <= 0) {
    errno = EAGAIN;
    return -1;
  }
  return RetryInterrupted([&] { return read(link.input, bytes, size); });
}

// The file the link writes on: our own, else the shared one (written a
// byte at a time where a deadline holds, WriteAll).
int OutputFile() { return OwnFile() >= 0 ? link.own : link.output; }

// Owes `bytes` to the terminal, whole or not at all (never a part of a
// sequence): they go out behind what is owed already.
void Owe(std::string_view bytes) {
  if (bytes.size() > link.owed.Room()) return;
  link.owed.Append(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Sends what is owed until `deadlineMs`; what went out is owed no more.
// Whether nothing is left owed. A terminal that fails (hung up) is owed
// nothing more.
bool SendOwed(std::int64_t deadlineMs) {
  if (link.owed.Empty()) return true;
  std::size_t written = 0;
  const FileWaits waits = OwnFile() >= 0 ? FileWaits::No : FileWaits::Yes;
  const bool all =
      WriteAll(OutputFile(), link.owed.Data(), link.owed.Size(), &written, deadlineMs, waits);
  link.owed.Drop(written);
  if (!all && errno != ETIMEDOUT) link.owed.Clear();
  return link.owed.Empty();
}

// The main code's sending of what is owed: it waits as long as a drawing
// would, with the signals held only around each try, so that a signal's
// way out still comes meanwhile and finds the record whole.
void SendOwedWaiting() {
  for (;;) {
    if (link.owed.Empty()) return;
    {
      const SignalsHeld held;
      if (SendOwed(NowMs())) return;
    }
    pollfd room{OutputFile(), POLLOUT, 0};
    poll(&room, 1, 5);  // a stopped terminal may say it has room and take nothing
  }
}

void SetModes(const termios& modes) {
  SetModesNow(link.input, modes);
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
// Owed, so that they reach the terminal after what is owed already.
void OwePush() {
  if (!link.kittyCapable || link.kittyPushed) return;
  Owe(kPushFlags);
  link.kittyPushed = 1;
}

void OwePop() {
  if (!link.kittyPushed) return;
  Owe(kPopFlags);
  link.kittyPushed = 0;
}

// Whether bytes wait on the terminal, asked without reading them.
bool InputWaiting() {
  int waiting = 0;
  return ioctl(link.input, FIONREAD, &waiting) != 0 || waiting > 0;
}

// A terminal that is not our controlling one has no foreground to ask
// (tcgetpgrp fails): it is ours alone.
bool InTerminalForeground() {
  if (link.foregroundReadAt == link.continues) return true;
  const pid_t foreground = tcgetpgrp(link.input);
  return foreground < 0 || foreground == link.group;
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
    pollfd input{InputFile(), POLLIN, 0};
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

enum class Leaving { ForAStop, ForGood };

// The one way out: flags popped, default colours, then the modes as found.
// The two differences: over a stop, what was typed and not read is held
// for the program; for good, the release of the last key, which the
// terminal may have sent before it saw the pop, is dropped with all up to
// the answer of a query asked behind the pop, and the input is flushed. A
// background process has nothing to give: the terminal is another's. The
// writes are bounded; what the terminal did not take stays owed.
void GiveBack(Leaving leaving) {
  if (!link.open || link.mode == kFound || !InTerminalForeground()) return;
  const bool forGood = leaving == Leaving::ForGood;
  const std::int64_t deadline = NowMs() + kWayOutWriteMs;
  const bool releasesMayFollow = forGood && link.kittyPushed && link.mode == kKeys;
  OwePop();
  Owe(kDefaultColours);  // the console keeps its colours set
  if (releasesMayFollow) {
    Owe(kAskAttributes);
    NoteQuerySent();
  }
  SendOwed(deadline);
  if (link.mode == kKeys) AwaitAnswer(!forGood);
  if (!forGood) HoldWaitingInput();
  SetModes(link.found);
  if (forGood) tcflush(link.input, TCIFLUSH);
  link.mode = kFound;
}

void PutInWakePipe(int signal) {
  const char which = static_cast<char>(signal);
  [[maybe_unused]] const ssize_t ignored = write(link.wake[1], &which, 1);
}

// Tells the pump which signal came: through the self-pipe, or noted until
// the pipe is made.
void TellPump(int signal) {
  const int savedErrno = errno;
  if (signal == SIGCONT) {
    link.continuedMs = NowMs();
    link.continues = link.continues + 1;
  }
  if (link.wake[1] >= 0) {
    PutInWakePipe(signal);
  } else if (signal == SIGWINCH) {
    link.resizedEarly = 1;
  } else if (signal == SIGCONT) {
    link.continuedEarly = 1;
  }
  errno = savedErrno;
}

// Gives the terminal back, then stops by the same signal at its default
// action; once continued (or when the kernel drops the stop, as it does
// for an orphaned process group) the console takes the terminal again. In
// the middle of a read of the terminal the stop waits for the read's end.
void OnStop(int signal) {
  if (link.reading) {
    link.stopAfterRead = signal;  // the read never waits: it raises it again at once
    return;
  }
  const int savedErrno = errno;
  GiveBack(Leaving::ForAStop);
  TakeDefaultAction(signal);
  errno = savedErrno;
  TellPump(SIGCONT);
}

void OnContinueOrResize(int signal) { TellPump(signal); }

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
  if (link.resizedEarly) PutInWakePipe(SIGWINCH);
  if (link.continuedEarly) PutInWakePipe(SIGCONT);
  link.resizedEarly = 0;
  link.continuedEarly = 0;
}

// Our own open file of the terminal: non-blocking without touching the
// one the shell shares with us; /proc/self/fd gives it, by calls that a
// signal handler may make (where /proc is missing the link reads and
// writes the shared file, never waiting: ReadLink and the one write-all
// see to that). Called with the signals held, so that no handler opens a
// second one meanwhile.
void OpenOwnFile() {
  if (link.ownTried) return;
  link.ownTried = 1;
  char path[32] = "/proc/self/fd/";
  *std::to_chars(path + 14, path + sizeof path - 1, link.input).ptr = 0;
  link.own = AboveStandardHandles(open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC), true);
}

// Called with the signals held.
void WatchSignals() {
  sigset_t stops;
  sigemptyset(&stops);
  for (int signal : kStopSignals) sigaddset(&stops, signal);
  for (int signal : kStopSignals) HandleSignal(signal, OnStop, SA_RESTART, &stops);
  HandleSignal(SIGCONT, OnContinueOrResize, SA_RESTART);
  HandleSignal(SIGWINCH, OnContinueOrResize, SA_RESTART);
}

}  // namespace

void OpenLink(int input, int output, const termios& found) {
  if (link.open) return;
  link.found = found;
  link.input = input;
  link.output = output;
  link.group = getpgrp();
  link.open = true;
}

const termios& FoundModes() { return link.found; }
int ConsoleOutput() { return link.output; }
bool NewlineReturns() { return (link.found.c_oflag & OPOST) && (link.found.c_oflag & ONLCR); }
bool LineModeWanted() { return link.wanted == kLines; }

std::uint8_t TypedUnderFoundModes(std::uint8_t byte) {
  return byte == '\n' && (link.found.c_iflag & ICRNL) ? '\r' : byte;
}

namespace {

// Key mode set, the flags owed where they are not on; what waited on the
// terminal, typed under the found modes, taken and held for the console.
// Called with the signals held.
void SetKeyModeTakingWaitingInput() {
  const bool typedUnderFound = link.mode != kKeys;
  SetModes(KeyModes());
  link.mode = kKeys;
  OwePush();
  if (!typedUnderFound || !InputWaiting()) return;
  std::uint8_t bytes[256];
  for (;;) {
    const long got = ReadLink(bytes, std::min(sizeof bytes, link.held.Room()));
    if (got <= 0) return;
    for (ssize_t i = 0; i < got; ++i) link.held.Push(TypedUnderFoundModes(bytes[i]));
  }
}

// Until the first key mode a stop, a continue or a resize takes its default
// action, and a terminating signal ends the process as it would without
// us: nothing of the terminal has been changed. From then on every change
// is given back. Called with the signals held (one hold for the first key
// mode and all of this: each call that the start makes costs).
void StartWatching() {
  CatchTerminatingSignals();
  WatchSignals();
  OpenOwnFile();
  link.watching = true;
}

// Raises SIGTTOU; whether it stopped the process, as the continue after it
// shows (held for the look, then taken: the stop's handler has told the
// pump already). The kernel drops the stop for an orphaned process group,
// and a SIGTTOU that the caller blocks or ignores stops nothing.
bool StoppedByTtou() {
  sigset_t continues, old, pending;
  sigemptyset(&continues);
  sigaddset(&continues, SIGCONT);
  sigprocmask(SIG_BLOCK, &continues, &old);
  raise(SIGTTOU);
  sigpending(&pending);
  const bool stopped = sigismember(&pending, SIGCONT) == 1;
  if (stopped) {
    const timespec now{};
    sigtimedwait(&continues, nullptr, &now);
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
  return stopped;
}

// From the background a change of the modes would stop us (SIGTTOU, which
// waits while the signals are held): we stop first, and again after each
// continue that leaves us in the background (`bg`), until the foreground
// is ours. Where no stop comes (SIGTTOU ignored or blocked, an orphaned
// group), the change is made as it is: the kernel lets it through, or
// refuses it to an orphaned group.
void StopUntilInForeground() {
  while (!InTerminalForeground() && StoppedByTtou()) {
  }
}

}  // namespace

void TakeKeyMode() {
  link.wanted = kKeys;
  if (!link.open || link.givenBack) return;
  StopUntilInForeground();
  {
    const SignalsHeld held;
    if (!link.watching) StartWatching();
    SetKeyModeTakingWaitingInput();
  }
  SendOwedWaiting();
}

void TakeLineMode() {
  link.wanted = kLines;
  if (!link.open || link.givenBack) return;
  StopUntilInForeground();
  {
    const SignalsHeld held;
    OwePop();
    SetModes(WithoutSignalCharacters(link.found));
    link.mode = kLines;
  }
  SendOwedWaiting();
}

void NoteKittyCapable() {
  {
    const SignalsHeld held;
    link.kittyCapable = 1;
    if (link.mode == kKeys) OwePush();
  }
  SendOwedWaiting();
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

// Our own file, else the shared one (whose key modes then make a read
// return at once, VMIN 0).
int InputFile() { return OwnFile() >= 0 ? link.own : link.input; }

long ReadLink(std::uint8_t* bytes, std::size_t size) {
  link.reading = 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  long got = -1;
  const sig_atomic_t continues = link.continues;
  if (GivenAwayOverStop()) {
    errno = EAGAIN;  // the console takes the terminal back first
  } else {
    got = ReadTerminal(bytes, size);
    if (got > 0) link.foregroundReadAt = continues;
  }
  std::atomic_signal_fence(std::memory_order_seq_cst);
  link.reading = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (const int stop = link.stopAfterRead; stop != 0) {
    const int savedErrno = errno;
    link.stopAfterRead = 0;
    raise(stop);
    errno = savedErrno;
  }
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
    const ssize_t got =
        link.wake[0] >= 0 ? RetryInterrupted([&] { return read(link.wake[0], which, sizeof which); })
                          : -1;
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
  GiveBack(Leaving::ForGood);
}

bool TerminalGivenBack() { return link.givenBack != 0; }

}  // namespace platform::terminal
