// Feeds arbitrary terminal input bytes through the terminal's key decoder, the
// way the terminal console does, and types the keys it yields into the console
// layer's line input on the in-memory console; when the keys run out, Enter
// ends the last line.
//
// Input: byte 0 chooses how many bytes arrive at a time (1 to 256), so that
// sequences are split everywhere; bit k of byte 1 (k = arrival mod 8) says
// whether a pause follows that arrival (the decoder is then told that no more
// bytes are coming); byte 2 chooses the text window (low three bits) and
// whether a cursor position report is due (bit 3). The rest is the input.
//
// Checks: the decoder takes no more bytes than it has and never waits for
// more after a pause; every line holds at most 254 bytes and stands in the
// channel's buffer followed by 13 10; the echo writes only inside the window,
// leaves the cursor inside it and is flushed before the next key is read.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "runtime/console.h"
#include "runtime/errorstop.h"
#include "runtime/platform/linux/terminal/key_decoder.h"
#include "runtime/platform/memory/memory_console.h"
#include "runtime/platform/scan_codes.h"
#include "runtime/textfile.h"

namespace {

using platform::InputEvent;
using platform::Point;
using platform::Rect;
using platform::terminal::DecodedInput;
using platform::terminal::KeyDecoder;

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "terminal_input_fuzz: %s\n", what);
  std::abort();
}

bool Inside(const Rect& area, const Rect& window) {
  return area.left >= window.left && area.right <= window.right && area.top >= window.top &&
         area.bottom <= window.bottom && area.left <= area.right && area.top <= area.bottom;
}

bool Inside(Point at, const Rect& window) { return Inside(Rect{at.col, at.row, at.col, at.row}, window); }

// The in-memory console that checks every change against the text window,
// and types Enter the first time the line input waits for a key that is not
// there.
class WatchedConsole : public platform::MemoryConsole {
 public:
  void Watch(const Rect& window) { window_ = window; }
  bool InputEnded() const { return inputEnded_; }

  void WriteCells(Point at, const std::uint8_t* chars, std::size_t count,
                  std::uint8_t attribute) override {
    const Rect run{at.col, at.row, at.col + static_cast<int>(count) - 1, at.row};
    Check(count > 0 && Inside(run, window_), "a write outside the window");
    MemoryConsole::WriteCells(at, chars, count, attribute);
  }
  void FillRect(Rect area, std::uint8_t ch, std::uint8_t attribute) override {
    Check(Inside(area, window_), "a fill outside the window");
    MemoryConsole::FillRect(area, ch, attribute);
  }
  void ScrollUp(Rect area, std::uint8_t attribute) override {
    Check(area == window_, "a scroll of another area than the window");
    MemoryConsole::ScrollUp(area, attribute);
  }
  void Flush() override {
    Check(Inside(Cursor(), window_), "the cursor outside the window");
    MemoryConsole::Flush();
  }
  void WaitForInput() override {
    if (PendingEvents() > 0) return;
    Check(!inputEnded_, "the line input waits on after Enter");
    Tap(platform::scan::kEnter, 13);
    inputEnded_ = true;
  }

 private:
  Rect window_{1, 1, 80, 25};
  bool inputEnded_ = false;
};

constexpr Rect kWindows[8] = {
    {1, 1, 80, 25}, {1, 1, 80, 1}, {5, 5, 14, 7},   {40, 10, 40, 10},
    {71, 20, 80, 25}, {1, 25, 80, 25}, {30, 3, 50, 3}, {2, 2, 3, 3},
};

// Decodes what is pending, as the terminal console does after each read:
// keys go to the console's queue, replies are dropped, and an unfinished
// sequence waits for more bytes unless `complete`. The pending bytes sit in a
// block of their own size, so a read past them is caught.
void DecodePending(KeyDecoder& decoder, std::unique_ptr<std::uint8_t[]>& pending,
                   std::size_t& pendingSize, bool complete, WatchedConsole& console) {
  std::size_t offset = 0;
  while (offset < pendingSize) {
    const std::size_t size = pendingSize - offset;
    const DecodedInput input = decoder.Decode(pending.get() + offset, size, complete);
    Check(input.length <= size, "the decoder took more bytes than it had");
    if (input.kind == DecodedInput::Kind::NeedMore) {
      Check(!complete, "the decoder waits for more after a pause");
      break;
    }
    if (input.kind == DecodedInput::Kind::Key) console.Push(input.event);
    offset += std::max<std::size_t>(input.length, 1);
  }
  pendingSize -= offset;
  auto rest = std::make_unique<std::uint8_t[]>(pendingSize);
  std::copy_n(pending.get() + offset, pendingSize, rest.get());
  pending = std::move(rest);
}

void Arrive(std::unique_ptr<std::uint8_t[]>& pending, std::size_t& pendingSize,
            const std::uint8_t* bytes, std::size_t count) {
  auto grown = std::make_unique<std::uint8_t[]>(pendingSize + count);
  std::copy_n(pending.get(), pendingSize, grown.get());
  std::copy_n(bytes, count, grown.get() + pendingSize);
  pending = std::move(grown);
  pendingSize += count;
}

void DecodeAll(const std::uint8_t* bytes, std::size_t size, std::size_t burst,
               std::uint8_t pauses, bool cursorReportDue, WatchedConsole& console) {
  KeyDecoder decoder;
  if (cursorReportDue) decoder.ExpectCursorReport(INT64_MAX);
  std::unique_ptr<std::uint8_t[]> pending;
  std::size_t pendingSize = 0;
  for (std::size_t at = 0, arrival = 0; at < size; at += burst, ++arrival) {
    Arrive(pending, pendingSize, bytes + at, std::min(burst, size - at));
    DecodePending(decoder, pending, pendingSize, false, console);
    if (pauses & (1u << (arrival % 8))) DecodePending(decoder, pending, pendingSize, true, console);
  }
  DecodePending(decoder, pending, pendingSize, true, console);
  Check(pendingSize == 0, "bytes left over after the last pause");
}

void CheckLine(const rt::Text& line) {
  Check(rt::TakeIoCode() == 0, "the line input failed");
  Check(line.length <= 254, "a line longer than 254 bytes");
  const rt::TextFile& in = rt::ConsoleInput();
  Check(in.bufEnd >= 2 && in.bufEnd <= rt::kTextBufferSize, "the channel's buffer overflows");
  Check(in.buffer[in.bufEnd - 2] == 13 && in.buffer[in.bufEnd - 1] == 10,
        "the line does not end with 13 10");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  static const bool started = (rt::StartStandardChannels(), true);
  (void)started;

  const std::size_t burst = std::size_t{data[0]} + 1;
  const std::uint8_t pauses = data[1];
  const Rect window = kWindows[data[2] & 7];
  const bool cursorReportDue = (data[2] & 8) != 0;

  rt::InOutRes = 0;
  WatchedConsole console;
  rt::StartConsole(console);
  rt::Window(static_cast<std::uint8_t>(window.left), static_cast<std::uint8_t>(window.top),
             static_cast<std::uint8_t>(window.right), static_cast<std::uint8_t>(window.bottom));
  console.Watch(window);
  rt::ClrScr();

  DecodeAll(data + 3, size - 3, burst, pauses, cursorReportDue, console);
  while (!console.InputEnded()) {
    CheckLine(rt::ReadText(rt::ConsoleInput(), 255));
    rt::SkipLine(rt::ConsoleInput());
    Check(rt::TakeIoCode() == 0, "the line skip failed");
  }
  Check(console.EventsTakenUnflushed() == 0, "a key was read before the echo went out");
  return 0;
}
