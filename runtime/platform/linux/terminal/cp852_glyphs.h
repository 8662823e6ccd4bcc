// CP852 on a UTF-8 terminal: the character each byte shows as (the code
// page's character, and for the control bytes the PC's own glyphs), and the
// byte a typed character becomes.
#pragma once

#include <cstdint>

namespace platform::terminal {

// What a cell holding `byte` shows: its CP852 character; for 1..31 and 127
// the PC glyph (smiley, card suits, arrows ...); for 0 a blank.
char32_t GlyphOf(std::uint8_t byte);

// GlyphOf(byte) in UTF-8: one to three bytes.
struct Utf8Glyph {
  std::uint8_t length;
  char bytes[3];
};
const Utf8Glyph& Utf8GlyphOf(std::uint8_t byte);

// The CP852 byte of a character, or -1 when the code page lacks it. The
// ASCII range maps to itself; the PC glyphs of the control bytes do not map
// back (typing a smiley gives nothing).
int Cp852Of(char32_t character);

}  // namespace platform::terminal
