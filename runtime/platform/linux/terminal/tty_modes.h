// The terminal's modes for the run: saved once, non-canonical without echo
// (only the interrupt key left to the kernel) while the console reads keys,
// the saved line mode while standard input is read in it, and everything
// given back on every way out, kitty keyboard flags included, and while the
// program is stopped.
#pragma once

#include <termios.h>

#include <cstddef>
#include <cstdint>

namespace platform::terminal {

// Saves the modes of the terminal on `inputFd` (written on `outputFd`);
// false when it is no terminal. Only the first call saves.
bool SaveTerminalModes(int inputFd, int outputFd);
const termios& SavedTerminalModes();

// Non-canonical, no echo, no flow control, CR kept as CR; of the signal
// characters only the interrupt stays (suspend and quit are plain keys).
void EnterKeyMode();
// The terminal's own line mode: the modes as saved, but for the suspend and
// quit characters, which stay off.
void EnterLineMode();

// The kitty keyboard protocol: pushes our flags (CSI > flags u) or pops them
// (CSI < u).
void PushKeyboardFlags(unsigned flags);
void PopKeyboardFlags();

// Our start-up query is out and its last reply (DA1) not yet seen; on the
// way out that reply is waited for (at most kReplyWaitMs from its sending)
// and dropped, so that it does not land in the shell's input.
void NoteQuerySent();
void NoteQueryAnswered();

// Gives everything back for good: pops the keyboard flags, resets the
// colours, takes what the terminal still sends up to the answer of an
// outstanding query (or of one asked now where key releases may still be on
// their way), and restores the saved modes with the input flushed. Safe in a
// signal handler; the console given back on every way out.
void RestoreTerminal();

// Whether RestoreTerminal has run since key mode was last entered: the
// terminal is given back, in its default colours, and what others write
// may follow anything the console draws.
bool TerminalGivenBack();

// Gives the terminal back while the program is stopped: flags popped,
// colours reset, the saved modes. What was typed and not read yet is held
// for the program, not left to the shell. Safe in a signal handler. The
// console takes its modes again when it is continued.
void SuspendTerminal();
// Hands over (up to `room` bytes of) what SuspendTerminal held, as the
// terminal gave it: raw keys in key mode, the canonical input of line mode.
std::size_t TakeHeldInput(std::uint8_t* bytes, std::size_t room);

// Whether the process is in the terminal's foreground (or the terminal has
// no job control for it): only then are its modes ours to change.
bool InTerminalForeground();

// How long an answer to a query may take from its sending.
constexpr int kReplyWaitMs = 100;

}  // namespace platform::terminal
