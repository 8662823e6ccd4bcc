// The terminal console's start (the link, the probe of what the terminal
// speaks) and its screen: the cells through the model and the renderer,
// drawn again after a resize or a continue, which the pump brings. Writes
// to the model and getters never draw; Flush does. The keys and the pump
// are in terminal_input.cpp, the standard handles in terminal_stream.cpp
// and data_line_mode.cpp.

#include "runtime/platform/linux/terminal/terminal_console.h"

#include <termios.h>

#include <cstdint>

#include "runtime/platform/linux/clock.h"
#include "runtime/platform/linux/terminal/terminal_link.h"
#include "runtime/platform/linux/terminal/window_size.h"

namespace platform::terminal {

TerminalConsole::TerminalConsole(int inputFd, int outputFd, TerminalHandles handles,
                                 const termios& found)
    : handles_(handles), out_(outputFd), renderer_(model_, out_),
      keys_(KeyTiming{NowMs, ContinuedMs, KittyFlagsOn, AnswerDueUntilMs}) {
  OpenLink(inputFd, outputFd, found);
}

void TerminalConsole::Start() {
  renderer_.SetNewlineReturns(NewlineReturns());
  model_.Reset(QueryWindowSize(ConsoleOutput()));
  // The kitty flags query, the secondary DA (to know GNU screen) and the
  // primary DA, which every terminal answers and so ends the probe. The
  // replies are taken with the keys whenever input is read (a Delay reads
  // too); only line mode and the way out wait for them, briefly. The query
  // goes out with the first drawing, in its write.
  static constexpr char kProbe[] = "\x1b[?u\x1b[>c\x1b[c";
  out_.Append(std::string_view(kProbe, sizeof kProbe - 1));
  probeQueued_ = true;
}

// The terminal is taken at the first drawing, wait or look at the keys:
// the terminating signals caught, stops, continues and resizes watched,
// key mode, what was typed before it held as keys. Until then nothing is
// changed on it, so the start's own work is small, and a first page's
// pause holds the taking. A resize before the watch is seen here.
void TerminalConsole::TakeTerminal() {
  if (taken_) return;
  taken_ = true;
  TakeKeyMode();
  const Point size = QueryWindowSize(ConsoleOutput());
  if (size != model_.Size()) model_.Resize(size);
  TakeHeldKeys();  // typed before the start
}

// The replies to the start-up query must not reach the line mode, where
// they would be read as typed: they are awaited here, up to kReplyWaitMs
// after the query went out; a terminal that has not answered by then is
// taken to be silent.
void TerminalConsole::AwaitProbeReplies() {
  SendOutput();
  AwaitReply(Awaited::Probe, QuerySentMs() + kReplyWaitMs);
  NoteQueryAnswered();
}

// --- Screen -------------------------------------------------------------------

// The model takes the new size, and the terminal is drawn again at once from
// it (a key wait may go on for long).
void TerminalConsole::Resized() {
  TakeSize();
  renderer_.ForgetTerminalState();
  renderer_.EraseForgottenScreen();
  Draw();
  InputEvent resized;
  resized.kind = InputEvent::Kind::Size;
  keys_.PushEvent(resized);
}

// After a stop (or a SIGCONT alone, or SIGSTOP, which no handler sees) the
// terminal is ours again: our modes and flags, and the whole page drawn
// again from the model with the cursor where it was (the shell wrote over
// it meanwhile, and the size may have changed). What was typed and held
// over the stop goes on: keys as keys; in line mode the start of the next
// lines, shown again as the terminal had echoed it.
void TerminalConsole::Continued() {
  TakeSize();
  if (LineModeWanted()) {
    const std::size_t from = lines_.Size();
    lines_.TakeHeld();
    FollowEcho(lines_.Data() + from, lines_.Size() - from);
    TakeLineMode();
  } else {
    TakeKeyMode();
    TakeHeldKeys();
  }
  DrawEverythingAgain();
}

// The terminal's size now. Outside the page the terminal shows blanks in its
// default colours from then on, whatever it put there on the resize.
void TerminalConsole::TakeSize() {
  model_.Resize(QueryWindowSize(ConsoleOutput()));
  model_.WantUnwrittenAs(DefaultCell(' '));
}

void TerminalConsole::DrawEverythingAgain() {
  model_.ForgetShown();
  renderer_.ForgetTerminalState();
  renderer_.EraseForgottenScreen();
  Draw();
}

// Draws what changed and parks the cursor. The page colours stay set from
// one operation to the next; where others write next, every drawing ends
// in the terminal's default colours: in its own line mode (it echoes the
// data line), and once the terminal is given back (the way out has begun:
// the error message or the shell follows).
void TerminalConsole::Draw() {
  TakeTerminal();
  NoteDefaultColoursIfGivenBack();
  const bool othersWriteNext = TerminalGivenBack() || LineModeWanted();
  renderer_.DrawChanges();
  renderer_.Park();
  if (othersWriteNext) renderer_.UseDefaultColours();
  SendOutput();
}

// What is gathered goes out; the start-up query is out from then on (its
// replies are awaited from then on, and only once it is out).
void TerminalConsole::SendOutput() {
  out_.Flush();
  if (!probeQueued_) return;
  probeQueued_ = false;
  NoteQuerySent();
}

// Given back for good, the terminal is in its default colours (the restore
// set them, and each drawing since has ended in them): the renderer is told.
void TerminalConsole::NoteDefaultColoursIfGivenBack() {
  if (TerminalGivenBack()) renderer_.ColoursAreDefault();
}

Point TerminalConsole::ScreenSize() {
  return model_.Size();
}

Rect TerminalConsole::ShownPart() {
  const Point size = model_.Size();
  return {1, 1, size.col, size.row};
}

std::uint8_t TerminalConsole::OwnAttribute() { return kPlainAttribute; }

void TerminalConsole::WriteCells(Point at, const std::uint8_t* chars, std::size_t count,
                                 std::uint8_t attribute) {
  model_.Write(at, chars, count, PaletteCell(0, attribute));
}

void TerminalConsole::FillRect(Rect area, std::uint8_t ch, std::uint8_t attribute) {
  model_.Fill(area, PaletteCell(ch, attribute));
}

// Whole rows of the terminal scroll by its own scroll; a narrower area, one
// that reaches beyond the terminal, or any area while the terminal shows a
// part of the model away from its top-left, moves in the model and is drawn
// again from it, so cells beside it never change.
void TerminalConsole::ScrollUp(Rect area, std::uint8_t attribute) {
  area = model_.Clip(area);
  if (area.left > area.right || area.top > area.bottom) return;
  const Cell blank = PaletteCell(' ', attribute);
  const Point size = model_.Size();
  const bool viewAtTopLeft = model_.Origin() == Point{0, 0};
  if (viewAtTopLeft && area.left == 1 && area.right == size.col && area.bottom <= size.row) {
    renderer_.ScrollWholeRowsUp(area.top, area.bottom, blank);
  } else {
    model_.ScrollWantedUp(area, blank);
  }
}

Point TerminalConsole::Cursor() {
  return model_.Cursor();
}

void TerminalConsole::SetCursor(Point at) {
  model_.SetCursor(at);
}

void TerminalConsole::Flush() {
  Draw();
}

}  // namespace platform::terminal
