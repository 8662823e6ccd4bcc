// The console layer: owns the screen and the keyboard through the platform
// console, and plugs its driver into the console input and output channels
// of the text layer. None of its operations ever fails or sets the I/O result.
#pragma once

#include <cstdint>

#include "runtime/platform/console.h"
#include "runtime/textfile.h"

namespace rt {

// The attribute of every cell the layer writes, clears or scrolls in.
extern std::uint8_t TextAttr;

void Window(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom);
void TextColor(std::uint8_t color);
void TextBackground(std::uint8_t color);
void ClrScr();
std::uint8_t ReadKey();
void Delay(std::uint16_t milliseconds);

// The two console channels (text file handles with the console driver).
TextFile& ConsoleInput();
TextFile& ConsoleOutput();

// The console driver's open hook, which the console channels are bound with.
void ConsoleOpenHook(TextFile& f);

// Start-up of the layer on `console`: TextAttr, window, key state, then the
// two channels opened with the I/O check after each.
void StartConsole(platform::Console& console);

}  // namespace rt
