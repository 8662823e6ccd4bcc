// The data line mode of the terminal console: standard input read as data
// is typed in the terminal's own line mode, whose echo the model follows;
// the lines queued behind the one read wait for the next reads, and what is
// left becomes keys when key mode comes back, after which the terminal
// reports where its cursor stands.

#include "runtime/platform/linux/terminal/terminal_console.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "runtime/platform/cp852.h"
#include "runtime/platform/linux/terminal/clock.h"
#include "runtime/platform/linux/terminal/terminal_charset.h"
#include "runtime/platform/linux/terminal/terminal_link.h"
#include "runtime/platform/linux/terminal/utf8.h"
#include "runtime/platform/teletype.h"

namespace platform::terminal {

void TerminalConsole::EnterDataLineMode() {
  if (lineMode_) return;
  AwaitProbeReplies();
  renderer_.UseDefaultColours();  // the terminal echoes the line in its own colours
  out_.Flush();
  TakeLineMode();
  lineMode_ = true;
}

// Key mode again: what the terminal took in its line mode and nobody read
// is typed ahead (its line ends, Enter made LF by the terminal, are Enter
// again), and so is a line begun and not ended. Then the terminal tells
// where its cursor stands, now that its reply cannot be echoed; but where
// it echoed keys typed ahead of the next page, which the console does not
// follow, the page is drawn again instead and the cursor stays where the
// program left it.
void TerminalConsole::LeaveDataLineMode() {
  if (!lineMode_) return;
  lineMode_ = false;
  const std::size_t followed = linesAhead_.Size();
  TakeQueuedLines();
  bool echoedAhead = linesAhead_.Size() > followed;
  for (std::size_t i = 0; i < linesAhead_.Size(); ++i) {
    keys_.Add(TypedUnderFoundModes(linesAhead_.Data()[i]));
  }
  linesAhead_.Clear();
  if (TakeKeyMode() > 0) echoedAhead = true;
  TakeHeldKeys();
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
// then takes it and every whole line queued behind it: the terminal has
// echoed all of them already. False when the terminal fails.
bool TerminalConsole::ReadQueuedLines() {
  for (;;) {
    if (!linesAhead_.Empty()) return true;  // typed before a stop, held over it
    if (!Pump(-1)) continue;
    const long count = ReadLink(linesAhead_.End(), linesAhead_.Room());
    if (count < 0 && errno == EAGAIN) continue;  // taken by a stop meanwhile
    if (count < 0) return false;
    const std::size_t from = linesAhead_.Size();
    linesAhead_.Grew(static_cast<std::size_t>(count));
    if (count > 0) TakeQueuedLines();
    FollowEcho(linesAhead_.Data() + from, linesAhead_.Size() - from);
    return true;
  }
}

// Takes the whole lines that the terminal holds in its line mode (it counts
// only those as waiting), one read each, as far as there is room.
void TerminalConsole::TakeQueuedLines() {
  int waiting = 0;
  while (!linesAhead_.Full() && ioctl(LinkInput(), FIONREAD, &waiting) == 0 && waiting > 0) {
    const long count = ReadLink(linesAhead_.End(), linesAhead_.Room());
    if (count == 0) dataEndAhead_ = true;
    if (count <= 0) break;
    linesAhead_.Grew(static_cast<std::size_t>(count));
  }
}

// The first line waiting (or as much of it as fits), as CP852.
std::size_t TerminalConsole::HandOutLine(std::uint8_t* bytes, std::size_t size) {
  const std::size_t most = std::min({size, linesAhead_.Size(), LineDecoder::kMaxRead});
  std::size_t length = 0;
  while (length < most && linesAhead_.Data()[length++] != '\n') {
  }
  const std::size_t produced = lineDecoder_.Decode(linesAhead_.Data(), length, bytes);
  linesAhead_.Drop(length);
  return produced;
}

// The terminal echoed the line itself: the model takes the echoed text in
// the default colours as shown, and forgets what it thought was shown right
// of it (an erased echo may have left blanks there), so that it is drawn
// again. Returns where the echo left the terminal's cursor.
Point TerminalConsole::FollowEcho(const std::uint8_t* bytes, std::size_t size) {
  TeletypeCursor cursor(model_.ShownCursor(), model_.Size(),
                        {.newlineReturns = newlineReturns_, .wrapAtOnce = false});
  const int width = model_.Size().col;
  const Cell blank = DefaultCell(' ');
  auto forgetRightOfCursor = [&] {
    const Point at = cursor.At();
    for (int col = at.col; col <= width; ++col) model_.Shown(col, at.row) = Cell{};
  };
  auto scroll = [&] { model_.ScrollWholeRowsUp(1, model_.Size().row, blank, blank); };
  std::size_t i = 0;
  while (i < size) {
    const Utf8 utf8 = DecodeTerminalText(bytes + i, size - i);
    i += utf8.length;
    if (utf8.status != Utf8::Status::Complete) continue;
    const char32_t character = utf8.value;
    const bool moves = character == '\n' || character == '\t';
    const bool echoedAsCaret = !moves && (character < 0x20 || character == 0x7F);
    Cell cell{};  // what the model cannot follow: a cell of which we know nothing
    std::uint8_t byte;
    if (!echoedAsCaret && UnicodeToCp852(character, byte)) cell = DefaultCell(byte);
    auto put = [&](Point at) {
      model_.Viewed(at.col, at.row) = cell;
      model_.Shown(at.col, at.row) = cell;
    };
    if (character == '\n') forgetRightOfCursor();
    if (echoedAsCaret) {  // ^X: two cells
      cursor.Show(scroll, put);
      cursor.Show(scroll, put);
    } else {
      cursor.Take(character, scroll, put);
    }
  }
  forgetRightOfCursor();
  const Point end = cursor.Shown();
  model_.SetCursor(model_.ToModel(end));
  // Characters the model cannot follow (wide ones) may have moved the
  // terminal's cursor elsewhere: the next move places it afresh.
  renderer_.ForgetTerminalState();
  return end;
}

// Asks the terminal where its cursor is, for the cases the echo did not
// tell (tabs, control characters, wide characters); a bounded wait, after
// which `guess` stands.
Point TerminalConsole::ReportedCursor(Point guess) {
  static constexpr char kReportCursor[] = "\x1b[6n";  // DSR 6
  WriteAll(output_, kReportCursor, sizeof kReportCursor - 1);
  keys_.Decoder().ExpectCursorReport();
  cursorAwaited_ = true;
  AwaitReply(Awaited::CursorReport, NowMs() + kCursorReportWaitMs);
  if (cursorAwaited_) {
    cursorAwaited_ = false;
    return guess;
  }
  return cursorReport_;
}

}  // namespace platform::terminal
