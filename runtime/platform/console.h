// The platform console under the console layer: a grid of cells (a CP852
// character byte and an attribute byte each), the part of it that is shown,
// a cursor, the console's own colour, rectangle fill and scroll, an input
// event queue and a millisecond sleep. Coordinates are 1-based, rectangles
// inclusive. The console layer never knows which implementation it runs on:
// the Unix terminal (linux/terminal/), the Windows console (windows/) or the
// in-memory one for tests.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct Point {
  int col;
  int row;
  bool operator==(const Point&) const = default;
};

struct Rect {
  int left;
  int top;
  int right;
  int bottom;
  bool operator==(const Rect&) const = default;
};

// Light grey on black: the colour of plain console text, taken where a
// console cannot tell its own (a terminal, whose own colours it stands for;
// a Windows console whose state cannot be read) and the console layer's
// colour before it starts.
constexpr std::uint8_t kPlainAttribute = 0x07;

// Modifier and key state of a key event; the bit values of the Windows
// console's control key state.
enum : std::uint32_t {
  kRightAltPressed = 0x0001,
  kLeftAltPressed = 0x0002,
  kRightCtrlPressed = 0x0004,
  kLeftCtrlPressed = 0x0008,
  kShiftPressed = 0x0010,
  kNumLockOn = 0x0020,
  kScrollLockOn = 0x0040,
  kCapsLockOn = 0x0080,
  kEnhancedKey = 0x0100,  // a grey key: keypad Enter and slash, the separate block
};

struct InputEvent {
  enum class Kind { Key, Mouse, Focus, Menu, Size };
  Kind kind = Kind::Key;
  bool keyDown = false;
  std::uint16_t repeatCount = 1;
  std::uint8_t scanCode = 0;      // PC scan code set 1
  std::uint8_t character = 0;     // CP852 byte; 0 when the key gives none
  std::uint32_t controlKeyState = 0;
};

class Console {
 public:
  virtual ~Console() = default;

  // --- Screen ---------------------------------------------------------------
  // The whole addressable grid (80 x 25 where the platform cannot tell).
  virtual Point ScreenSize() = 0;
  // The part of the grid that is shown now.
  virtual Rect ShownPart() = 0;
  // The console's own current colour (its attribute for plain text).
  virtual std::uint8_t OwnAttribute() = 0;

  // Writes `count` cells from (col, row) to the right, all in `attribute`;
  // the run stays within one row.
  virtual void WriteCells(Point at, const std::uint8_t* chars, std::size_t count,
                          std::uint8_t attribute) = 0;
  // Fills every cell of `area` with `ch` in `attribute`.
  virtual void FillRect(Rect area, std::uint8_t ch, std::uint8_t attribute) = 0;
  // Moves the rows of `area` up by one (only its columns move); its bottom
  // row becomes blanks in `attribute`.
  virtual void ScrollUp(Rect area, std::uint8_t attribute) = 0;

  virtual Point Cursor() = 0;
  virtual void SetCursor(Point at) = 0;

  // Ends one operation of the layer: whatever the console buffers goes out,
  // and the console stands at its cursor; in its own colour wherever text
  // of others may follow (a terminal keeps the page colours set between
  // the layer's own operations).
  virtual void Flush() = 0;

  // --- Input ----------------------------------------------------------------
  // Takes the oldest waiting event; false when none is waiting.
  virtual bool TakeEvent(InputEvent& event) = 0;
  // Waits until an event may be waiting (without spinning).
  virtual void WaitForInput() = 0;

  // --- Time -----------------------------------------------------------------
  // Sleeps; keys pressed meanwhile stay queued.
  virtual void Sleep(std::uint32_t milliseconds) = 0;
};

}  // namespace platform
