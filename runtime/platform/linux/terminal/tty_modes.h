// The terminal's modes for the run: saved once, non-canonical without echo
// (the interrupt keys left to the kernel) while the console reads keys, the
// saved line mode while standard input is read in it, and everything given
// back on every way out, kitty keyboard flags included.
#pragma once

#include <termios.h>

namespace platform::terminal {

// Saves the modes of the terminal on `inputFd` (written on `outputFd`);
// false when it is no terminal. Only the first call saves.
bool SaveTerminalModes(int inputFd, int outputFd);
const termios& SavedTerminalModes();

// Non-canonical, no echo, no flow control, CR kept as CR; signals stay on.
void EnterKeyMode();
// The modes as saved: the terminal's own line mode.
void EnterLineMode();

// The kitty keyboard protocol: pushes our flags (CSI > flags u) or pops them
// (CSI < u).
void PushKeyboardFlags(unsigned flags);
void PopKeyboardFlags();

// Our start-up query is out and its last reply (DA1) not yet seen; on the
// way out that reply is waited for (briefly) and dropped, so that it does
// not land in the shell's input.
void NoteQuerySent();
void NoteQueryAnswered();

// Gives everything back: pops the keyboard flags, resets the colours,
// takes an outstanding reply, and restores the saved modes. Safe in a
// signal handler; for rt::AtExitRestore.
void RestoreTerminal();

// Whether RestoreTerminal has run since key mode was last entered: the
// terminal is given back, in its default colours, and what others write
// may follow anything the console draws.
bool TerminalGivenBack();

// How long the way out waits for an outstanding reply.
constexpr int kReplyWaitMs = 100;

}  // namespace platform::terminal
