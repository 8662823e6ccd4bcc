// An in-memory console for tests: the cells, the cursor and the flushes can
// be read back, input events are scripted in advance, and Sleep returns at
// once (adding up the time asked for). A wait for input with nothing scripted
// throws, so a test never hangs.
//
// It also stands behind the standard handles when attached with
// platform::AttachConsoleStream: standard output written outside the console
// layer lands at the cursor in the console's own colour, as on a teletype.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/platform/console.h"
#include "runtime/platform/files.h"

namespace platform {

struct Cell {
  std::uint8_t ch;
  std::uint8_t attr;
  bool operator==(const Cell&) const = default;
};

class MemoryConsole : public Console, public ConsoleStream {
 public:
  struct Options {
    Point size{80, 25};
    Rect shown{0, 0, 0, 0};  // left 0: the whole grid is shown
    std::uint8_t ownAttribute = kPlainAttribute;
    Point cursor{1, 1};
  };

  MemoryConsole();
  explicit MemoryConsole(const Options& options);

  // --- Console ----------------------------------------------------------------
  Point ScreenSize() override { return size_; }
  Rect ShownPart() override { return shown_; }
  std::uint8_t OwnAttribute() override { return ownAttribute_; }
  void WriteCells(Point at, const std::uint8_t* chars, std::size_t count,
                  std::uint8_t attribute) override;
  void FillRect(Rect area, std::uint8_t ch, std::uint8_t attribute) override;
  void ScrollUp(Rect area, std::uint8_t attribute) override;
  Point Cursor() override { return cursor_; }
  void SetCursor(Point at) override {
    cursor_ = at;
    unflushed_ = true;
  }
  void Flush() override {
    ++flushes_;
    unflushed_ = false;
  }
  bool TakeEvent(InputEvent& event) override;
  void WaitForInput() override;  // throws std::logic_error when nothing is scripted
  void Sleep(std::uint32_t milliseconds) override { slept_ += milliseconds; }

  // --- ConsoleStream --------------------------------------------------------
  bool WriteStandardOutput(const std::uint8_t* bytes, std::size_t size) override;
  bool ReadStandardInput(std::uint8_t* bytes, std::size_t size, std::size_t* got) override;
  bool IsConsole(StdHandleKind which) const override { return which != StdHandleKind::Error; }

  // --- Reading back -----------------------------------------------------------
  Cell At(int col, int row) const;
  // The characters of a row from column `from` to column `to` (0: the last).
  std::string RowText(int row, int from = 1, int to = 0) const;
  std::uint64_t TotalSleptMs() const { return slept_; }
  int Flushes() const { return flushes_; }
  // Whether cells or the cursor changed since the last Flush.
  bool Unflushed() const { return unflushed_; }
  // How many events were taken while changes were not flushed yet (a key
  // read while an echo is still held back).
  int EventsTakenUnflushed() const { return eventsTakenUnflushed_; }
  std::size_t PendingEvents() const { return events_.size(); }

  // --- Scripting input ------------------------------------------------------
  void Push(const InputEvent& event) { events_.push_back(event); }
  void Press(std::uint8_t scanCode, std::uint8_t character = 0, std::uint32_t keyState = 0);
  void Release(std::uint8_t scanCode, std::uint8_t character = 0, std::uint32_t keyState = 0);
  // A press and its release.
  void Tap(std::uint8_t scanCode, std::uint8_t character = 0, std::uint32_t keyState = 0);
  // Taps each byte of `text` with the key that sends it (KeyOfByte).
  void Type(std::string_view text);
  // Bytes that a read of standard input in the console's own line mode returns.
  void ScriptStandardInput(std::string_view bytes) { standardInput_.append(bytes); }

 private:
  Cell& CellAt(Point at) { return cells_[Index(at)]; }
  std::size_t Index(Point at) const;
  bool Contains(Point at) const;
  Rect ClipToScreen(Rect area) const;

  Point size_;
  Rect shown_;
  std::uint8_t ownAttribute_;
  Point cursor_;
  std::vector<Cell> cells_;
  std::deque<InputEvent> events_;
  std::string standardInput_;
  std::uint64_t slept_ = 0;
  int flushes_ = 0;
  bool unflushed_ = false;
  int eventsTakenUnflushed_ = 0;
};

}  // namespace platform
