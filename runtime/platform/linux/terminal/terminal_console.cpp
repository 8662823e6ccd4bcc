#include "runtime/platform/linux/terminal/terminal_console.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "runtime/platform/cp852.h"
#include "runtime/platform/linux/terminal/clock.h"
#include "runtime/platform/linux/terminal/job_control.h"
#include "runtime/platform/linux/terminal/terminal_charset.h"
#include "runtime/platform/linux/terminal/tty_modes.h"
#include "runtime/platform/linux/terminal/utf8.h"
#include "runtime/platform/linux/terminal/window_size.h"
#include "runtime/platform/scan_codes.h"
#include "runtime/platform/teletype.h"

namespace platform::terminal {

namespace {

// The colour that stands for the terminal's own default colours.
constexpr std::uint8_t kOwnAttribute = 0x07;
// GNU screen's terminal type in its secondary DA reply ('S'); it erases
// without the background colour.
constexpr std::uint32_t kGnuScreen = 83;
constexpr std::size_t kLineReadCapacity = 1024;
// The end of a pause that is slept without reading the terminal.
constexpr std::int64_t kLastStretchNs = 1 * kNsPerMs;

// What a key read yields once the terminal has gone: Enter, so every wait ends.
InputEvent EnterPress() {
  InputEvent enter;
  enter.keyDown = true;
  enter.scanCode = scan::kEnter;
  enter.character = 13;
  return enter;
}

}  // namespace

TerminalConsole::TerminalConsole(int inputFd, int outputFd, TerminalHandles handles)
    : input_(inputFd), output_(outputFd), handles_(handles), out_(outputFd),
      renderer_(model_, out_) {}

bool TerminalConsole::Start() {
  if (!SaveTerminalModes(input_, output_)) return false;
  const termios& saved = SavedTerminalModes();
  newlineReturns_ = (saved.c_oflag & OPOST) && (saved.c_oflag & ONLCR);
  renderer_.SetNewlineReturns(newlineReturns_);
  continueWake_ = WatchJobControl();
  EnterKeyMode();
  wake_ = WatchWindowSize();
  WindowSizeChanged();
  model_.Resize(QueryWindowSize(output_));
  // The kitty flags query, the secondary DA (to know GNU screen) and the
  // primary DA, which every terminal answers and so ends the probe. The
  // replies are taken with the keys whenever input is read (a Delay reads
  // too); only line mode and the way out wait for them, briefly.
  static constexpr char kProbe[] = "\x1b[?u\x1b[>c\x1b[c";
  WriteAll(output_, kProbe, sizeof kProbe - 1);
  probing_ = true;
  probeSentMs_ = NowMs();
  NoteQuerySent();
  return true;
}

// --- Screen -------------------------------------------------------------------

// The model takes the new size, and the terminal is drawn again at once from
// it (a key wait may go on for long). A continue after a stop is noticed
// at the same places.
void TerminalConsole::NoticeResize() {
  NoticeContinue();
  if (!WindowSizeChanged()) return;
  model_.Resize(QueryWindowSize(output_));
  renderer_.ForgetTerminalState();
  Draw();
  InputEvent resized;
  resized.kind = InputEvent::Kind::Size;
  events_.Push(resized);
}

// After a stop the terminal is ours again: our modes and flags, and the
// whole page drawn again from the model with the cursor where it was (the
// shell wrote over it meanwhile, and the size may have changed). What was
// typed and held over the stop goes on: keys as keys; in line mode the
// start of the next lines, shown again as the terminal had echoed it.
void TerminalConsole::NoticeContinue() {
  if (!Continued()) return;
  model_.Resize(QueryWindowSize(output_));
  if (lineMode_) {
    const std::size_t from = linesAheadSize_;
    linesAheadSize_ += TakeHeldInput(linesAhead_ + from, kInputCapacity - from);
    FollowEcho(linesAhead_ + from, linesAheadSize_ - from);
    EnterLineMode();
  } else {
    const std::size_t held = TakeHeldInput(pending_ + pendingSize_, kInputCapacity - pendingSize_);
    if (held > 0) lastArrivalMs_ = NowMs();
    pendingSize_ += held;
    EnterKeyMode();
    if (keyboardProtocol_) PushKeyboardFlags(kKeyboardFlags);
  }
  DrawEverythingAgain();
}

void TerminalConsole::DrawEverythingAgain() {
  model_.ForgetShown();
  renderer_.ForgetTerminalState();
  Draw();
}

// Draws what changed and parks the cursor. The page colours stay set from
// one operation to the next; where others write next, every drawing ends
// in the terminal's default colours: in its own line mode (it echoes the
// data line), and once the terminal is given back (the way out has begun:
// the error message or the shell follows).
void TerminalConsole::Draw() {
  const bool othersWriteNext = NoticeGivenBack() || lineMode_;
  renderer_.DrawChanges();
  renderer_.Park();
  if (othersWriteNext) renderer_.UseDefaultColours();
  out_.Flush();
}

// Given back, the terminal is in its default colours: the restore set them,
// and each drawing since has ended in them.
bool TerminalConsole::NoticeGivenBack() {
  const bool givenBack = TerminalGivenBack();
  if (givenBack) renderer_.ColoursAreDefault();
  return givenBack;
}

Point TerminalConsole::ScreenSize() {
  NoticeResize();
  return model_.Size();
}

Rect TerminalConsole::ShownPart() {
  NoticeResize();
  const Point size = model_.Size();
  return {1, 1, size.col, size.row};
}

std::uint8_t TerminalConsole::OwnAttribute() { return kOwnAttribute; }

void TerminalConsole::WriteCells(Point at, const std::uint8_t* chars, std::size_t count,
                                 std::uint8_t attribute) {
  NoticeResize();
  model_.Write(at, chars, count, PaletteCell(0, attribute));
}

void TerminalConsole::FillRect(Rect area, std::uint8_t ch, std::uint8_t attribute) {
  NoticeResize();
  model_.Fill(area, PaletteCell(ch, attribute));
}

// Whole rows of the terminal scroll by its own scroll; a narrower area, one
// that reaches beyond the terminal, or any area while the terminal shows a
// part of the model away from its top-left, moves in the model and is drawn
// again from it, so cells beside it never change.
void TerminalConsole::ScrollUp(Rect area, std::uint8_t attribute) {
  NoticeResize();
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
  NoticeResize();
  return model_.Cursor();
}

void TerminalConsole::SetCursor(Point at) {
  NoticeResize();
  model_.SetCursor(at);
}

void TerminalConsole::Flush() {
  NoticeResize();
  Draw();
}

// --- Input --------------------------------------------------------------------

bool TerminalConsole::TakeEvent(InputEvent& event) {
  NoticeResize();
  LeaveDataLineMode();
  if (events_.Empty()) {
    if (!inputEnded_) WaitForBytes(0);
    DecodeBytes();
  }
  if (events_.Pop(event)) return true;
  if (inputEnded_) {
    event = EnterPress();
    return true;
  }
  return false;
}

void TerminalConsole::WaitForInput() {
  NoticeResize();
  LeaveDataLineMode();
  if (!events_.Empty() || inputEnded_) return;
  out_.Flush();
  int timeout = -1;
  if (pendingSize_ > 0) {
    // The start of a sequence: wait for its rest only so long.
    timeout = static_cast<int>(std::max<std::int64_t>(
        0, kEscapeWaitMs - (NowMs() - lastArrivalMs_)));
  }
  WaitForBytes(timeout);
}

void TerminalConsole::Sleep(std::uint32_t milliseconds) {
  // Bytes that come meanwhile are read and decoded, so that the replies to
  // our queries are seen; keys stay queued. The deadline is kept to the
  // nanosecond, so that the pause ends on time; and as ppoll() may wake a
  // thousandth of its timeout late, its wait ends a little before the
  // deadline, and the rest is slept to the deadline itself.
  LeaveDataLineMode();
  const std::int64_t deadline = NowNs() + static_cast<std::int64_t>(milliseconds) * kNsPerMs;
  for (;;) {
    NoticeResize();
    const std::int64_t remaining = deadline - NowNs();
    if (remaining <= 0) return;
    if (remaining > kLastStretchNs && !inputEnded_ && pendingSize_ < kInputCapacity) {
      if (WaitForBytesNs(remaining - kLastStretchNs)) DecodeBytes();
    } else {
      SleepUntil(deadline);
    }
  }
}

bool TerminalConsole::WaitForBytes(int timeoutMs) {
  return WaitForBytesNs(timeoutMs < 0 ? -1 : timeoutMs * kNsPerMs);
}

// Waits in ppoll() for the terminal, a size change or a continue after a
// stop (no longer than `timeoutNs`, or for ever when it is negative); reads
// what came.
bool TerminalConsole::WaitForBytesNs(std::int64_t timeoutNs) {
  pollfd watched[3] = {{input_, POLLIN, 0}, {wake_, POLLIN, 0}, {continueWake_, POLLIN, 0}};
  const timespec timeout = TimespecOf(timeoutNs);
  const int ready = ppoll(watched, 3, timeoutNs < 0 ? nullptr : &timeout, nullptr);
  if (ready <= 0 || watched[0].revents == 0) return false;
  ReadBytes();
  return true;
}

void TerminalConsole::ReadBytes() {
  // A sequence start whose wait ran out before these bytes came is decided
  // as it stands first (an Esc, not Alt with the next key).
  if (pendingSize_ > 0 && NowMs() - lastArrivalMs_ >= kEscapeWaitMs) DecodeBytes();
  if (pendingSize_ == kInputCapacity) return;
  const ssize_t got = read(input_, pending_ + pendingSize_, kInputCapacity - pendingSize_);
  if (got > 0) {
    pendingSize_ += static_cast<std::size_t>(got);
    lastArrivalMs_ = NowMs();
  } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
    // The terminal hung up. The kernel's SIGHUP may still be on its way (it
    // cuts the terminal's files off first and signals after); the run ends by
    // it now, whichever comes first. Where SIGHUP is ignored or blocked,
    // every key read is Enter from here on, so the run ends by itself.
    inputEnded_ = true;
    raise(SIGHUP);
  }
}

void TerminalConsole::DecodeBytes() {
  const bool complete = inputEnded_ || NowMs() - lastArrivalMs_ >= kEscapeWaitMs;
  std::size_t offset = 0;
  while (offset < pendingSize_ && !events_.Full()) {
    const DecodedInput input = decoder_.Decode(pending_ + offset, pendingSize_ - offset, complete);
    if (input.kind == DecodedInput::Kind::NeedMore) break;
    Take(input);
    offset += std::max<std::size_t>(input.length, 1);
  }
  pendingSize_ -= offset;
  std::memmove(pending_, pending_ + offset, pendingSize_);
}

void TerminalConsole::Take(const DecodedInput& input) {
  using Kind = DecodedInput::Kind;
  switch (input.kind) {
    case Kind::Key: {
      int signal = 0;
      if (IsInterrupt(input.event, signal)) {
        kill(0, signal);
      } else {
        events_.Push(input.event);
      }
      break;
    }
    case Kind::KeyboardFlags:
      if (probing_ && !keyboardProtocol_) {
        PushKeyboardFlags(kKeyboardFlags);
        keyboardProtocol_ = true;
      }
      break;
    case Kind::SecondaryAttributes:
      if (probing_ && input.value == kGnuScreen) renderer_.SetBackgroundColourErase(false);
      break;
    case Kind::PrimaryAttributes:
      probing_ = false;
      NoteQueryAnswered();
      break;
    case Kind::CursorPosition:
      cursorReported_ = true;
      cursorReport_ = {static_cast<int>(input.value2), static_cast<int>(input.value)};
      break;
    case Kind::NeedMore:
    case Kind::Nothing:
      break;
  }
}

// With the kitty protocol the interrupt key comes as a key sequence, which
// the kernel does not see: the console raises its signal as the kernel
// would. (Quit and suspend are plain keys in either mode.)
bool TerminalConsole::IsInterrupt(const InputEvent& event, int& signal) const {
  const termios& saved = SavedTerminalModes();
  if (!keyboardProtocol_ || !event.keyDown || event.character == 0 ||
      !(saved.c_lflag & ISIG) || event.character != saved.c_cc[VINTR]) {
    return false;
  }
  signal = SIGINT;
  return true;
}

// --- Standard handles ---------------------------------------------------------

void TerminalConsole::ScrollWholeScreen(Cell blank) {
  renderer_.DrawChanges();  // what scrolls off reaches the terminal (and its scrollback)
  renderer_.ScrollWholeRowsUp(1, model_.Size().row, blank);
}

bool TerminalConsole::WriteStandardOutput(const std::uint8_t* bytes, std::size_t size) {
  NoticeResize();
  NoticeGivenBack();
  TeletypeCursor cursor(model_.ShownCursor(), model_.Size(), {.newlineReturns = newlineReturns_, .wrapAtOnce = false});
  const Cell blank = DefaultCell(' ');
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t byte = bytes[i];
    cursor.Take(
        byte, [&] { ScrollWholeScreen(blank); },
        [&](Point at) { model_.Write(model_.ToModel(at), &byte, 1, blank); });
  }
  model_.SetCursor(model_.ToModel(cursor.Shown()));
  Flush();
  return true;
}

bool TerminalConsole::ReadStandardInput(std::uint8_t* bytes, std::size_t size, std::size_t* got) {
  *got = 0;
  if (size == 0) return true;
  Flush();
  for (;;) {
    if (linesAheadSize_ == 0) {
      if (dataEndAhead_) {
        dataEndAhead_ = false;
        return true;
      }
      EnterDataLineMode();
      if (!ReadQueuedLines()) return false;
      if (linesAheadSize_ == 0) return true;  // the end of the data (Ctrl-D)
    }
    *got = HandOutLine(bytes, size);
    if (*got > 0) return true;  // else the line held nothing CP852 has: read on
  }
}

void TerminalConsole::EnterDataLineMode() {
  if (lineMode_) return;
  AwaitProbeReplies();
  renderer_.UseDefaultColours();  // the terminal echoes the line in its own colours
  out_.Flush();
  if (keyboardProtocol_) PopKeyboardFlags();
  EnterLineMode();
  lineMode_ = true;
}

// Key mode again: what the terminal took in its line mode and nobody read
// is typed ahead (its line ends, Enter made LF by the terminal, are Enter
// again). Then the terminal tells where its cursor stands, now that its
// reply cannot be echoed; but where it echoed keys typed ahead of the next
// page, which the console does not follow, the page is drawn again instead
// and the cursor stays where the program left it.
void TerminalConsole::LeaveDataLineMode() {
  if (!lineMode_) return;
  lineMode_ = false;
  const std::size_t followed = linesAheadSize_;
  TakeQueuedLines();
  bool echoedAhead = linesAheadSize_ > followed;
  const bool enterWasLineFeed = SavedTerminalModes().c_iflag & ICRNL;
  const std::size_t room = kInputCapacity - pendingSize_;
  const std::size_t taken = std::min(linesAheadSize_, room);
  for (std::size_t i = 0; i < taken; ++i) {
    const std::uint8_t byte = linesAhead_[i];
    pending_[pendingSize_++] = byte == '\n' && enterWasLineFeed ? '\r' : byte;
  }
  linesAheadSize_ = 0;
  if (taken > 0) lastArrivalMs_ = NowMs();
  EnterKeyMode();
  if (keyboardProtocol_) PushKeyboardFlags(kKeyboardFlags);
  int partLine = 0;  // typed in line mode, no line end yet: readable as keys now
  if (ioctl(input_, FIONREAD, &partLine) == 0 && partLine > 0) echoedAhead = true;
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
    NoticeResize();
    if (linesAheadSize_ > 0) return true;  // typed before a stop, held over it
    pollfd watched[3] = {{input_, POLLIN, 0}, {wake_, POLLIN, 0}, {continueWake_, POLLIN, 0}};
    if (poll(watched, 3, -1) > 0 && watched[0].revents != 0) break;
  }
  ssize_t count;
  do {
    count = read(input_, linesAhead_ + linesAheadSize_, kInputCapacity - linesAheadSize_);
  } while (count < 0 && errno == EINTR);
  if (count < 0) return false;
  const std::size_t from = linesAheadSize_;
  linesAheadSize_ += static_cast<std::size_t>(count);
  if (count > 0) TakeQueuedLines();
  FollowEcho(linesAhead_ + from, linesAheadSize_ - from);
  return true;
}

// Takes the whole lines that the terminal holds in its line mode (it counts
// only those as waiting), one read each, as far as there is room.
void TerminalConsole::TakeQueuedLines() {
  int waiting = 0;
  while (linesAheadSize_ < kInputCapacity && ioctl(input_, FIONREAD, &waiting) == 0 &&
         waiting > 0) {
    const ssize_t count =
        read(input_, linesAhead_ + linesAheadSize_, kInputCapacity - linesAheadSize_);
    if (count == 0) dataEndAhead_ = true;
    if (count <= 0) break;
    linesAheadSize_ += static_cast<std::size_t>(count);
  }
}

// The first line waiting (or as much of it as fits), as CP852.
std::size_t TerminalConsole::HandOutLine(std::uint8_t* bytes, std::size_t size) {
  const std::size_t most = std::min({size, linesAheadSize_, kLineReadCapacity});
  std::size_t length = 0;
  while (length < most && linesAhead_[length++] != '\n') {
  }
  const std::size_t produced = ToCp852(linesAhead_, length, bytes);
  linesAheadSize_ -= length;
  std::memmove(linesAhead_, linesAhead_ + length, linesAheadSize_);
  return produced;
}

// The replies to the start-up query must not reach the line mode, where
// they would be read as typed: they are awaited here, up to kReplyWaitMs
// after the query went out; a terminal that has not answered by then is
// taken to be silent.
void TerminalConsole::AwaitProbeReplies() {
  const std::int64_t deadline = probeSentMs_ + kReplyWaitMs;
  while (probing_ && !inputEnded_) {
    NoticeResize();  // takes the wake of a resize or a continue
    const std::int64_t remaining = deadline - NowMs();
    if (remaining <= 0) break;
    if (WaitForBytes(static_cast<int>(remaining))) DecodeBytes();
  }
  probing_ = false;
  NoteQueryAnswered();
}

// The terminal echoed the line itself: the model takes the echoed text in
// the default colours as shown, and forgets what it thought was shown right
// of it (an erased echo may have left blanks there), so that it is drawn
// again. Returns where the echo left the terminal's cursor.
Point TerminalConsole::FollowEcho(const std::uint8_t* bytes, std::size_t size) {
  TeletypeCursor cursor(model_.ShownCursor(), model_.Size(), {.newlineReturns = newlineReturns_, .wrapAtOnce = false});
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
  decoder_.ExpectCursorReport();
  cursorReported_ = false;
  const std::int64_t deadline = NowMs() + kCursorReportWaitMs;
  while (!cursorReported_ && !inputEnded_) {
    NoticeResize();  // takes the wake of a resize or a continue
    const std::int64_t remaining = deadline - NowMs();
    if (remaining <= 0) break;
    if (WaitForBytes(static_cast<int>(remaining))) DecodeBytes();
  }
  return cursorReported_ ? cursorReport_ : guess;
}

std::size_t TerminalConsole::ToCp852(const std::uint8_t* bytes, std::size_t size,
                                     std::uint8_t* out) {
  std::uint8_t work[kLineReadCapacity + sizeof lineCarry_];
  std::memcpy(work, lineCarry_, lineCarrySize_);
  std::memcpy(work + lineCarrySize_, bytes, size);
  const std::size_t total = lineCarrySize_ + size;
  lineCarrySize_ = 0;
  std::size_t produced = 0;
  std::size_t i = 0;
  while (i < total) {
    const Utf8 utf8 = DecodeTerminalText(work + i, total - i);
    if (utf8.status == Utf8::Status::Partial) {
      lineCarrySize_ = total - i;
      std::memcpy(lineCarry_, work + i, lineCarrySize_);
      break;
    }
    i += utf8.length;
    if (utf8.status == Utf8::Status::Invalid) continue;
    if (UnicodeToCp852(utf8.value, out[produced])) ++produced;
  }
  return produced;
}

bool TerminalConsole::IsConsole(StdHandleKind which) const {
  switch (which) {
    case StdHandleKind::Input:
      return handles_.input;
    case StdHandleKind::Output:
      return handles_.output;
    case StdHandleKind::Error:
      return handles_.error;
  }
  return false;
}

}  // namespace platform::terminal
