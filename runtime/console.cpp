// The console layer's state and its screen operations: colours, the text
// window, clearing and the pause.
#include "runtime/console.h"

#include "runtime/console_layer.h"

namespace rt {

std::uint8_t TextAttr = 0x07;

namespace console_layer {

LayerState state;

void AttachConsole(platform::Console& console) {
  state = LayerState{};
  state.console = &console;
  state.window = console.ShownPart();
  TextAttr = console.OwnAttribute();
}

}  // namespace console_layer

namespace {

using console_layer::state;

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
  platform::Console& console = *state.console;
  const platform::Rect area{left, top, right, bottom};
  if (!FitsScreen(area, console.ScreenSize())) return;
  state.window = area;
  console.SetCursor(TopLeftOf(area));
  console.Flush();
}

void ClrScr() {
  platform::Console& console = *state.console;
  console.FillRect(state.window, ' ', TextAttr);
  console.SetCursor(TopLeftOf(state.window));
  console.Flush();
}

void Delay(std::uint16_t milliseconds) { state.console->Sleep(milliseconds); }

}  // namespace rt
