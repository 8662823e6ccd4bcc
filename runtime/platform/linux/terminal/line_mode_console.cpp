#include "runtime/platform/linux/terminal/line_mode_console.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "runtime/platform/byte_key.h"
#include "runtime/platform/cp852.h"
#include "runtime/platform/key_events.h"
#include "runtime/platform/linux/clock.h"
#include "runtime/platform/linux/signals.h"
#include "runtime/platform/linux/terminal/terminal_charset.h"
#include "runtime/platform/linux/terminal/utf8.h"
#include "runtime/platform/teletype.h"

namespace platform::terminal {

namespace {

bool IsBlank(const Cell& cell) {
  return !cell.Known() || cell.character == ' ' || cell.character == 0;
}

}  // namespace

LineModeConsole::LineModeConsole(int inputFd, int outputFd, bool typedLinesShown)
    : input_(inputFd), typedLinesShown_(typedLinesShown), out_(outputFd) {}

Point LineModeConsole::ScreenSize() { return model_.Size(); }

Rect LineModeConsole::ShownPart() {
  const Point size = model_.Size();
  return {1, 1, size.col, size.row};
}

std::uint8_t LineModeConsole::OwnAttribute() { return kPlainAttribute; }

void LineModeConsole::WriteCells(Point at, const std::uint8_t* chars, std::size_t count,
                                 std::uint8_t attribute) {
  model_.Write(at, chars, count, PaletteCell(0, attribute));
}

void LineModeConsole::FillRect(Rect area, std::uint8_t ch, std::uint8_t attribute) {
  model_.Fill(area, PaletteCell(ch, attribute));
}

void LineModeConsole::ScrollUp(Rect area, std::uint8_t attribute) {
  area = model_.Clip(area);
  if (area.left > area.right || area.top > area.bottom) return;
  // The open row moves up with the text; if it leaves the area, it is done.
  if (openRow_ >= area.top && openRow_ <= area.bottom) {
    if (openRow_ == area.top) {
      FinishRow();
    } else {
      --openRow_;
    }
  }
  model_.ScrollWantedUp(area, PaletteCell(' ', attribute));
}

Point LineModeConsole::Cursor() { return model_.Cursor(); }

void LineModeConsole::SetCursor(Point at) { model_.SetCursor(at); }

// Prints the open row's cells past what is printed, up to `lastCol`, without
// the blanks at its end.
void LineModeConsole::PrintRow(int lastCol) {
  int end = std::min(lastCol, model_.Size().col);
  while (end > printedCols_ && IsBlank(model_.Wanted(end, openRow_))) --end;
  for (int col = printedCols_ + 1; col <= end; ++col) {
    const Cell& cell = model_.Wanted(col, openRow_);
    const Utf8Bytes& glyph = TerminalGlyphOf(cell.Known() ? cell.character : ' ');
    out_.Append(std::string_view(glyph.bytes, glyph.length));
    rowStarted_ = true;
    terminalAtNewLine_ = false;
  }
  printedCols_ = std::max(printedCols_, end);
}

void LineModeConsole::FinishRow() {
  PrintRow(model_.Size().col);
  if (rowStarted_ && !terminalAtNewLine_) out_.Append('\n');
  terminalAtNewLine_ = false;
  rowStarted_ = false;
  printedCols_ = 0;
}

// A row is printed when the cursor leaves it; moving down, the rows passed
// over are printed too (those that hold text), in order.
void LineModeConsole::FollowCursor() {
  const int row = model_.Cursor().row;
  if (row == openRow_) return;
  FinishRow();
  for (int passed = openRow_ + 1; passed < row; ++passed) {
    openRow_ = passed;
    FinishRow();
  }
  openRow_ = row;
}

void LineModeConsole::FinishTranscript() {
  FinishRow();
  out_.Flush();
}

void LineModeConsole::Flush() {
  FollowCursor();
  out_.Flush();
}

// Before keys are read, the row so far (a prompt) goes out.
void LineModeConsole::WaitForInput() {
  FollowCursor();
  PrintRow(model_.Cursor().col - 1);
  out_.Flush();
  const bool typedAfterThis = typedLinesShown_ && pending_.Empty();
  if (!inputEnded_ && (pending_.Empty() || CutShort())) ReadMore(true);
  if (typedAfterThis) TakeTypedLineAsShown();
}

bool LineModeConsole::TakeEvent(InputEvent& event) {
  for (;;) {
    if (!inputEnded_ && (pending_.Empty() || CutShort())) ReadMore(false);
    if (pending_.Empty()) {
      if (!inputEnded_) return false;
      event = EnterPress();
      return true;
    }
    if (CutShort() && !inputEnded_) return false;  // wait for the rest of the character
    if (DecodeKey(event)) return true;
  }
}

bool LineModeConsole::CutShort() const {
  return !pending_.Empty() &&
         DecodeTerminalText(pending_.Data(), pending_.Size()).status == Utf8::Status::Partial;
}

// Takes one character from the bytes read and says whether it is a key: CR,
// LF or CR LF is Enter; any other character is the key of its CP852 byte,
// or nothing when CP852 lacks it.
bool LineModeConsole::DecodeKey(InputEvent& event) {
  const Utf8 utf8 = DecodeTerminalText(pending_.Data(), pending_.Size());
  pending_.Drop(utf8.length);
  if (utf8.status != Utf8::Status::Complete) return false;
  const char32_t character = utf8.value;
  const bool lineFeedAfterReturn = character == '\n' && afterCarriageReturn_;
  afterCarriageReturn_ = character == '\r';
  if (lineFeedAfterReturn) return false;
  if (character == '\r' || character == '\n') {
    event = EnterPress();
    return true;
  }
  std::uint8_t byte;
  if (!UnicodeToCp852(character, byte)) return false;
  const ByteKey key = KeyOfByte(byte);
  event = MakeKeyEvent(key.scanCode, key.character, key.controlKeyState);
  return true;
}

// A line typed after the row so far went out stands on the terminal after
// it, with the terminal's line end: those cells of the row count as printed
// (the echo of the keys fills them), and unless more of the row is printed,
// its own line end is left out.
void LineModeConsole::TakeTypedLineAsShown() {
  int typed = 0;
  std::size_t i = 0;
  while (i < pending_.Size()) {
    const Utf8 character = DecodeTerminalText(pending_.Data() + i, pending_.Size() - i);
    if (character.status == Utf8::Status::Partial) break;
    i += character.length;
    if (character.value == '\r' || character.value == '\n') {
      terminalAtNewLine_ = true;
      break;
    }
    if (character.status == Utf8::Status::Complete) ++typed;
  }
  const int shownEnd = std::min(model_.Cursor().col - 1 + typed, model_.Size().col);
  printedCols_ = std::max(printedCols_, shownEnd);
}

void LineModeConsole::ReadMore(bool wait) {
  if (pending_.Full()) return;
  pollfd watched{input_, POLLIN, 0};
  if (poll(&watched, 1, wait ? -1 : 0) <= 0) return;
  const ssize_t got =
      RetryInterrupted([&] { return read(input_, pending_.End(), pending_.Room()); });
  if (got > 0) {
    pending_.Grew(static_cast<std::size_t>(got));
  } else {
    inputEnded_ = true;
  }
}

// Nothing is read meanwhile: the keys wait in standard input. The deadline
// is absolute, so that interruptions do not stretch the pause.
void LineModeConsole::Sleep(std::uint32_t milliseconds) {
  SleepUntil(NowNs() + static_cast<std::int64_t>(milliseconds) * kNsPerMs);
}

// Text written outside the console goes out as it is, after the page so
// far; the cursor moves over it as on a terminal, so that the page goes on
// after it. The page's own output may fail unseen; this text is a write to
// standard output, and its failure is the caller's.
bool LineModeConsole::WriteStandardOutput(const std::uint8_t* bytes, std::size_t size) {
  FollowCursor();
  PrintRow(model_.Cursor().col - 1);
  out_.Flush();
  const Point screen = model_.Size();
  TeletypeCursor cursor(model_.Cursor(), screen, {.newlineReturns = true, .wrapAtOnce = false});
  auto scroll = [&] { ScrollUp({1, 1, screen.col, screen.row}, kPlainAttribute); };
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t byte = bytes[i];
    if (byte < 0x80) {
      out_.Append(static_cast<char>(byte));
    } else {
      const Utf8Bytes& glyph = TerminalGlyphOf(byte);
      out_.Append(std::string_view(glyph.bytes, glyph.length));
    }
    cursor.Take(byte, scroll, [](Point) {});  // the terminal shows the text itself
  }
  const bool written = out_.Flush();
  // The text stands where the cursor went: that much of its row is printed.
  model_.SetCursor(cursor.Shown());
  openRow_ = model_.Cursor().row;
  printedCols_ = model_.Cursor().col - 1;
  rowStarted_ = false;
  return written;
}

// Standard input read as data: the bytes left after the keys, as they are.
bool LineModeConsole::ReadStandardInput(std::uint8_t* bytes, std::size_t size, std::size_t* got) {
  FollowCursor();
  PrintRow(model_.Cursor().col - 1);
  out_.Flush();
  *got = 0;
  if (pending_.Empty() && !inputEnded_) ReadMore(true);
  const std::size_t taken = pending_.TakeInto(bytes, size);
  *got = taken;
  return true;
}

bool LineModeConsole::IsConsole(StdHandleKind which) const {
  return which == StdHandleKind::Input || which == StdHandleKind::Output;
}

}  // namespace platform::terminal
