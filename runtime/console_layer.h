// The console layer's own state and the parts of it that its files share.
// Only the layer's files (and its tests) include this; the program uses console.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/platform/console.h"
#include "runtime/textfile.h"

namespace rt::console_layer {

struct LayerState {
  platform::Console* console = nullptr;
  platform::Rect window{1, 1, 80, 25};  // where ClrScr clears and output wraps and scrolls
  bool keyPending = false;              // an extended key's code not yet handed out
  std::uint8_t pendingCode = 0;
  bool altEntryOn = false;  // a character code typed as digits while Alt is held
  std::uint8_t altCode = 0;
};

extern LayerState state;

// Start-up steps 1 to 3: TextAttr from the console's own colour, the window
// from the part it shows, no key pending and no Alt-number entry. Moves no
// cursor and writes no cell.
void AttachConsole(platform::Console& console);

// Puts `count` bytes on the screen from the console's cursor, with the
// window's wrapping and scrolling, and leaves the cursor after them.
void BlockWrite(const std::uint8_t* bytes, std::size_t count);

// Reads one edited line into the channel's buffer, followed by 13 10.
void LineInput(TextFile& f);

}  // namespace rt::console_layer
