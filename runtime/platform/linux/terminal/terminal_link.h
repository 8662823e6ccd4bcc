// The terminal link: everything the program has changed on its terminal and
// must give back, as one record that the console, the signal handlers and
// the restore share (only here, nowhere mirrored): the descriptors, the
// modes as found, the mode now and the mode the console wants, whether the
// terminal speaks the kitty keyboard protocol and whether our flags are on
// it, what the terminal was sent and has not taken yet (owed, sent first at
// the next chance), the query that is out and when it went out, and what
// was typed but not read when the terminal was given away over a stop. Its
// signal handlers (stops, continue, size)
// write which signal came into one self-pipe, which the console's pump
// reads. Every change the console makes runs with the signals held off, so
// a handler always finds the record whole.
#pragma once

#include <termios.h>

#include <cstddef>
#include <cstdint>

namespace platform::terminal {

// How long an answer to a query may take from its sending.
constexpr int kReplyWaitMs = 100;

// The terminal on `input` (written on `output`), whose modes as found are
// `found`: noted, nothing changed on it yet. Only the first call does
// anything.
void OpenLink(int input, int output, const termios& found);
const termios& FoundModes();
// The terminal's file that the console writes on and asks the size of,
// shared with the shell (blocking: the console's drawing waits for it).
int ConsoleOutput();
// Whether a line feed returns the carriage there (OPOST and ONLCR found).
bool NewlineReturns();

// Key mode: non-canonical, no echo, no flow control, CR kept as CR; the
// signal characters as found but for suspend and quit (plain keys), so the
// interrupt key follows ISIG as found. The kitty flags go on the terminal if
// it speaks the protocol and they are not on it yet. Where the terminal was
// not in key mode (the start, after a stop, after line mode), what waits on
// it was typed under its modes as found: it is taken now, as the keys it was
// typed as (TypedUnderFoundModes), and held for the console (TakeHeldInput).
// The first key mode is the first change of the terminal: with it the
// terminating signals are caught, the handlers of the stop signals, SIGCONT
// and SIGWINCH set (each only over its default action), and a non-blocking
// file of the terminal of our own opened (the reads, and the writes of a way
// out, which must never wait without a bound). The self-pipe is made at the
// first wait.
void TakeKeyMode();
// The terminal's own line mode: the modes as found but for the suspend
// and quit characters, which stay off; the kitty flags popped.
void TakeLineMode();
// Whether the console wants the terminal's own line mode (standard input
// read as data) rather than key mode: what a continue takes again.
bool LineModeWanted();

// A byte that the terminal's line mode under the found modes has handed
// over, as the key typed: where those modes map CR to LF, LF is Enter.
std::uint8_t TypedUnderFoundModes(std::uint8_t byte);

// The terminal answered that it speaks the kitty protocol: its flags go on
// at once in key mode (and after every stop).
void NoteKittyCapable();
// Whether our flags are on the terminal: keys come as kitty sequences.
bool KittyFlagsOn();

// The start-up query is out (its last answer, DA1, still to come).
void NoteQuerySent();
void NoteQueryAnswered();
bool QueryOutstanding();
std::int64_t QuerySentMs();
// Until when the answer to the outstanding query may come (0: none out).
std::int64_t AnswerDueUntilMs();

// The file the terminal is read on (our own non-blocking one, else the
// shared one), which the console polls, and a read of it that never waits
// (EAGAIN: nothing now, perhaps taken by a stop between the poll and the
// read), interrupted reads retried; as read(). While the terminal is given
// away over a stop it reads nothing (EAGAIN): what the stop held comes
// before what waits, so the console takes the terminal back first. A stop
// that comes during the read waits for its end.
int InputFile();
long ReadLink(std::uint8_t* bytes, std::size_t size);
// Whether a stop gave the terminal away and the console has not yet taken
// it back (the continue may be in the self-pipe still).
bool GivenAwayOverStop();
// When the process last went on after a stop (0: never).
std::int64_t ContinuedMs();

// What the terminal held for us (typed before a stop, or under the found
// modes): up to `room` bytes moved to `bytes`.
std::size_t TakeHeldInput(std::uint8_t* bytes, std::size_t room);

// The self-pipe: its read end for the pump's poll, and the signals that
// came since the last look.
int WakeInput();
struct Wakes {
  bool resized = false;
  bool continued = false;
};
Wakes TakeWakes();

// Gives everything back for good, exactly once over any number of calls
// (a signal during the normal end, a second signal during the first): the
// flags popped, the default colours, what the terminal still sends up to
// the answer of a query asked behind the pop (key releases on their way)
// dropped, the modes as found with the input flushed. What was owed goes
// first; every write is bounded in time. Safe in a signal handler; the
// signals wait while it runs. A stop gives the terminal back the same way,
// holding what was typed and not read instead of dropping it.
void RestoreTerminal();
// Whether the terminal has been given back for good: others write next.
bool TerminalGivenBack();

}  // namespace platform::terminal
