// The data line mode of the terminal console: standard input read as data
// is typed in the terminal's own line mode, whose echo the model follows;
// the data-line reader keeps the lines queued behind the one read for the
// next reads, and what is left becomes keys when key mode comes back, after
// which the terminal reports where its cursor stands.

#include "runtime/platform/linux/terminal/terminal_console.h"

#include "runtime/platform/linux/clock.h"
#include "runtime/platform/linux/terminal/terminal_link.h"

namespace platform::terminal {

void TerminalConsole::EnterDataLineMode() {
  if (LineModeWanted()) return;
  TakeTerminal();
  AwaitProbeReplies();
  renderer_.UseDefaultColours();  // the terminal echoes the line in its own colours
  SendOutput();
  TakeLineMode();
}

// Key mode again: what the terminal took in its line mode and nobody read
// is typed ahead (its line ends, Enter made LF by the terminal, are Enter
// again), and so is a line begun and not ended. Then the terminal tells
// where its cursor stands, now that its reply cannot be echoed; but where
// it echoed keys typed ahead of the next page, which the console does not
// follow, the page is drawn again instead and the cursor stays where the
// program left it.
void TerminalConsole::LeaveDataLineMode() {
  if (!LineModeWanted()) return;
  // What a stop held (the start of a line) comes first, as typed in line mode.
  if (GivenAwayOverStop()) Continued();
  const std::size_t followed = lines_.Size();
  lines_.TakeQueuedLines();
  bool echoedAhead = lines_.Size() > followed;
  lines_.GiveAsKeys([this](std::uint8_t byte) { keys_.Add(byte); });
  TakeKeyMode();
  if (TakeHeldKeys() > 0) echoedAhead = true;  // typed under the modes as found, so echoed
  if (echoedAhead) {
    DrawEverythingAgain();
  } else {
    const Point onTerminal = ReportedCursor(model_.ShownCursor());
    model_.SetCursor(model_.ToModel(onTerminal));
    renderer_.CursorIsAt(onTerminal);
  }
}

// Waits for a whole line in the terminal's line mode (drawing again after a
// resize or a continue meanwhile, which may bring input held over a stop),
// then takes it and every whole line queued behind it, and follows the
// echo the terminal has shown of them. False when the terminal fails.
bool TerminalConsole::ReadQueuedLines() {
  for (;;) {
    if (!lines_.Empty()) return true;  // typed before a stop, held over it
    if (!Pump(-1)) continue;
    const std::size_t from = lines_.Size();
    const DataLineReader::Read read = lines_.ReadLines();
    if (read == DataLineReader::Read::Failed) return false;
    if (read == DataLineReader::Read::Nothing) continue;
    FollowEcho(lines_.Data() + from, lines_.Size() - from);
    return true;
  }
}

// The terminal echoed the line itself: the model follows it; characters
// it cannot follow (wide ones) may have moved the terminal's cursor
// elsewhere: the next move places it afresh.
Point TerminalConsole::FollowEcho(const std::uint8_t* bytes, std::size_t size) {
  const Point end = model_.FollowEcho(bytes, size, NewlineReturns());
  renderer_.ForgetTerminalState();
  return end;
}

// Asks the terminal where its cursor is, for the cases the echo did not
// tell (tabs, control characters, wide characters); a bounded wait, after
// which `guess` stands.
Point TerminalConsole::ReportedCursor(Point guess) {
  static constexpr char kReportCursor[] = "\x1b[6n";  // DSR 6
  out_.Append(std::string_view(kReportCursor, sizeof kReportCursor - 1));
  out_.Flush();
  const std::int64_t deadline = NowMs() + kCursorReportWaitMs;
  keys_.Decoder().ExpectCursorReport(deadline);
  AwaitReply(Awaited::CursorReport, deadline);
  if (keys_.Decoder().CursorReportDue()) return guess;  // DecodeBytes at the deadline ends it
  return cursorReport_;
}

}  // namespace platform::terminal
