// The character set of the text that the terminal takes and sends: UTF-8,
// or an 8-bit set that the locale names (ISO-8859-2, CP852, ...). Chosen
// once at start-up; every page and every typed character passes through it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/platform/cp852.h"
#include "runtime/platform/linux/terminal/utf8.h"

namespace platform::terminal {

// Reads the locale's character set (LC_ALL, LC_CTYPE, LANG), without
// changing the process's locale. UTF-8 stays where it names UTF-8 or only
// ASCII (C, POSIX); another set that iconv knows and whose characters are
// one byte each is used instead.
void ChooseTerminalCharset();

// The bytes that show the cell byte `byte` (its CellGlyph) on the terminal:
// its UTF-8 form, or in an 8-bit set its byte there, a '?' where the set
// lacks it.
const Utf8Bytes& TerminalGlyphOf(std::uint8_t byte);

// The character at the start of terminal text (size >= 1), as DecodeUtf8
// gives it; in an 8-bit set each byte is one character, invalid where the
// set has none.
Utf8 DecodeTerminalText(const std::uint8_t* bytes, std::size_t size);

}  // namespace platform::terminal
