// What the console layer's files ask of one another. Each piece of the
// layer's state has one owner: the console and the window belong to
// console.cpp, the pending key and the Alt-number entry to console_keys.cpp.
// Only the layer's files (and its tests) include this; the program uses console.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/platform/console.h"
#include "runtime/textfile.h"

namespace rt::console_layer {

// Start-up steps 1 to 3: TextAttr from the console's own colour, the window
// from the part it shows, no key pending and no Alt-number entry. Moves no
// cursor and writes no cell.
void AttachConsole(platform::Console& console);

// The console the layer runs on, and the text window (where ClrScr clears
// and output wraps and scrolls).
platform::Console& TheConsole();
const platform::Rect& TheWindow();

// No key pending and no Alt-number entry.
void ResetKeys();

// Puts `count` bytes on the screen from the console's cursor, with the
// window's wrapping and scrolling, and leaves the cursor after them. Returns
// how many rows the window scrolled meanwhile.
int BlockWrite(const std::uint8_t* bytes, std::size_t count);

// Reads one edited line into the channel's buffer, followed by 13 10.
void LineInput(TextFile& f);

}  // namespace rt::console_layer
