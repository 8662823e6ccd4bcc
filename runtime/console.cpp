// The console layer's console and window, and its screen operations:
// colours, the text window, clearing and the pause.
#include "runtime/console.h"

#include "runtime/console_layer.h"

namespace rt {

std::uint8_t TextAttr = platform::kPlainAttribute;

namespace {

platform::Console* attached = nullptr;
platform::Rect window{1, 1, 80, 25};

}  // namespace

namespace console_layer {

void AttachConsole(platform::Console& console) {
  attached = &console;
  window = console.ShownPart();
  TextAttr = console.OwnAttribute();
  ResetKeys();
}

platform::Console& TheConsole() { return *attached; }
const platform::Rect& TheWindow() { return window; }

}  // namespace console_layer

namespace {

platform::Point TopLeftOf(const platform::Rect& area) { return {area.left, area.top}; }

// Column or row 0 lies outside the 1-based screen, so such a window does not fit.
bool FitsScreen(const platform::Rect& area, const platform::Point& size) {
  return area.left >= 1 && area.top >= 1 && area.left <= area.right && area.right <= size.col &&
         area.top <= area.bottom && area.bottom <= size.row;
}

}  // namespace

void TextColor(std::uint8_t color) {
  TextAttr = static_cast<std::uint8_t>((color & 0x8F) | (TextAttr & 0x70));
}

void TextBackground(std::uint8_t color) {
  TextAttr = static_cast<std::uint8_t>(((color << 4) & 0x70) | (TextAttr & 0x8F));
}

void Window(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom) {
  platform::Console& console = *attached;
  const platform::Rect area{left, top, right, bottom};
  if (!FitsScreen(area, console.ScreenSize())) return;
  window = area;
  // No cell changes: the cursor's move shows with the next drawing, which
  // comes before any wait and with any text (the page's first one need not
  // wait for a write of its own).
  console.SetCursor(TopLeftOf(area));
}

void ClrScr() {
  platform::Console& console = *attached;
  console.FillRect(window, ' ', TextAttr);
  console.SetCursor(TopLeftOf(window));
  console.Flush();
}

void Delay(std::uint16_t milliseconds) { attached->Sleep(milliseconds); }

}  // namespace rt
