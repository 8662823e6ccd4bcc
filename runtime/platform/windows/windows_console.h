// The Windows console behind the platform console interface: the console's
// screen buffer through the console API, its input queue as key events, and
// its text stream for the standard handles. Characters go to the console as
// UTF-16 through the CP852 table, so the texts are right whatever code page
// the console has.
#pragma once

#include <windows.h>

#include "runtime/platform/console.h"
#include "runtime/platform/files.h"
#include "runtime/platform/windows/page_model.h"

namespace platform::windows {

// The layer's cells and cursor are kept in a page model as well: when the
// buffer is narrowed (a console that wraps on a resize makes its buffer as
// wide as its window), it shows the part of the page that holds the cursor,
// so that what is typed stays in sight; grown again, the whole page. The
// buffer's size is looked at with every operation and while keys are waited
// for.
class WindowsConsole final : public Console {
 public:
  // `input` and `output`: the console's input buffer and active screen buffer.
  WindowsConsole(HANDLE input, HANDLE output);

  Point ScreenSize() override;
  Rect ShownPart() override;
  std::uint8_t OwnAttribute() override;
  void WriteCells(Point at, const std::uint8_t* chars, std::size_t count,
                  std::uint8_t attribute) override;
  void FillRect(Rect area, std::uint8_t ch, std::uint8_t attribute) override;
  void ScrollUp(Rect area, std::uint8_t attribute) override;
  Point Cursor() override;
  void SetCursor(Point at) override;
  // The console API works at once: nothing waits to go out.
  void Flush() override {}
  bool TakeEvent(InputEvent& event) override;
  void WaitForInput() override;
  void Sleep(std::uint32_t milliseconds) override;

 private:
  bool Info(CONSOLE_SCREEN_BUFFER_INFO& info) const;
  // Takes what changed on the console since the layer's last operation.
  void Follow();
  // Where others wrote (standard output, the console's own echo of a line
  // it reads) once the console's cursor stands at `cursor` (buffer
  // coordinates): rows of the view, in page coordinates.
  Rect WrittenRows(Point cursor) const;
  // What the buffer shows in `area` (page coordinates, within the view),
  // read back into the page.
  void TakeBack(Rect area);
  // Draws the view's known cells, where the view has moved.
  void DrawView();
  // Draws the known cells of `area` (page coordinates, within the view).
  void DrawKept(Rect area);
  // The console's cursor at the page's, the view drawn where it moved.
  void Park();
  // Where a page cell shows on the buffer.
  Point OnBuffer(Point page) const {
    return {page.col - drawnOrigin_.col, page.row - drawnOrigin_.row};
  }

  HANDLE input_;
  HANDLE output_;
  PageModel page_;
  Point drawnOrigin_{0, 0};  // the view the buffer shows
  Point parked_{0, 0};       // where the console's cursor was put last (buffer coordinates)
};

// Text written to a standard handle that is the console lands at the
// console's cursor in the console's own colour; a read uses the console's own
// line editing. Both convert between CP852 and the console's UTF-16.
class ConsoleTextStream final : public ConsoleStream {
 public:
  ConsoleTextStream(HANDLE input, HANDLE output) : input_(input), output_(output) {}

  bool WriteStandardOutput(const std::uint8_t* bytes, std::size_t size) override;
  bool ReadStandardInput(std::uint8_t* bytes, std::size_t size, std::size_t* got) override;
  bool IsConsole(StdHandleKind which) const override;

 private:
  HANDLE input_;
  HANDLE output_;
};

// Stands in where the process has no console at all: an 80 x 25 screen that
// shows nothing, and every key read is Enter, so that a run without a
// console takes its data from standard input and writes its result to
// standard output.
class NoConsole final : public Console {
 public:
  Point ScreenSize() override { return {80, 25}; }
  Rect ShownPart() override { return {1, 1, 80, 25}; }
  std::uint8_t OwnAttribute() override { return kPlainAttribute; }
  void WriteCells(Point, const std::uint8_t*, std::size_t, std::uint8_t) override {}
  void FillRect(Rect, std::uint8_t, std::uint8_t) override {}
  void ScrollUp(Rect, std::uint8_t) override {}
  Point Cursor() override { return cursor_; }
  void SetCursor(Point at) override { cursor_ = at; }
  void Flush() override {}
  bool TakeEvent(InputEvent& event) override;
  void WaitForInput() override {}
  void Sleep(std::uint32_t milliseconds) override { ::Sleep(milliseconds); }

 private:
  Point cursor_{1, 1};
};

}  // namespace platform::windows
