// The block write: bytes go to the screen at the console's cursor; the
// cursor wraps at the window's right column and the window scrolls when the
// cursor passes its bottom row. Cells outside the window never change.
#include "runtime/console.h"
#include "runtime/console_layer.h"

namespace rt::console_layer {

namespace {

constexpr std::uint8_t kBell = 7;
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kCarriageReturn = 13;

bool IsCursorControl(std::uint8_t b) {
  return b == kBell || b == kBackspace || b == kLineFeed || b == kCarriageReturn;
}

void MoveByControl(std::uint8_t b, platform::Point& cursor, const platform::Rect& window) {
  switch (b) {
    case kBackspace:
      if (cursor.col > window.left) --cursor.col;
      break;
    case kLineFeed:
      ++cursor.row;
      break;
    case kCarriageReturn:
      cursor.col = window.left;
      break;
    default:  // the bell: nothing at all
      break;
  }
}

// What follows every byte: wrap past the right column, then scroll while the
// cursor stands below the window. Returns the rows scrolled.
int WrapAndScroll(platform::Console& console, platform::Point& cursor,
                  const platform::Rect& window) {
  if (cursor.col > window.right) {
    cursor.col = window.left;
    ++cursor.row;
  }
  int scrolled = 0;
  while (cursor.row > window.bottom) {
    console.ScrollUp(window, TextAttr);
    --cursor.row;
    ++scrolled;
  }
  return scrolled;
}

// How many of the ordinary bytes ahead can go out as one run: they must stay
// within the cursor's row of the window. Below the window, the first byte
// scrolls the window before the next one is placed, so it goes alone.
std::size_t RunLength(const std::uint8_t* bytes, std::size_t count, const platform::Point& cursor,
                      const platform::Rect& window) {
  if (cursor.row > window.bottom || cursor.col >= window.right) return 1;
  const std::size_t room = static_cast<std::size_t>(window.right - cursor.col + 1);
  std::size_t run = 1;
  while (run < count && run < room && !IsCursorControl(bytes[run])) ++run;
  return run;
}

}  // namespace

int BlockWrite(const std::uint8_t* bytes, std::size_t count) {
  platform::Console& console = TheConsole();
  const platform::Rect window = TheWindow();
  platform::Point cursor = console.Cursor();
  int scrolled = 0;
  std::size_t i = 0;
  while (i < count) {
    if (IsCursorControl(bytes[i])) {
      MoveByControl(bytes[i], cursor, window);
      ++i;
    } else {
      const std::size_t run = RunLength(bytes + i, count - i, cursor, window);
      console.WriteCells(cursor, bytes + i, run, TextAttr);
      cursor.col += static_cast<int>(run);
      i += run;
    }
    scrolled += WrapAndScroll(console, cursor, window);
  }
  console.SetCursor(cursor);
  console.Flush();
  return scrolled;
}

}  // namespace rt::console_layer
