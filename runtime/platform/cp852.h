// Code page 852 (DOS Latin-2), the one-byte character set of the console and
// of the names the user types: its way to and from Unicode, what each byte
// shows as in a cell, and the UTF-8 form of those characters. The tables are
// constexpr, so that a console can build its own from them at compile time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

namespace cp852_tables {

// The code points of the bytes 0x80 to 0xFF, eight to a row.
inline constexpr char16_t kUpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x016F, 0x0107, 0x00E7,  // 80
    0x0142, 0x00EB, 0x0150, 0x0151, 0x00EE, 0x0179, 0x00C4, 0x0106,  // 88
    0x00C9, 0x0139, 0x013A, 0x00F4, 0x00F6, 0x013D, 0x013E, 0x015A,  // 90
    0x015B, 0x00D6, 0x00DC, 0x0164, 0x0165, 0x0141, 0x00D7, 0x010D,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x0104, 0x0105, 0x017D, 0x017E,  // A0
    0x0118, 0x0119, 0x00AC, 0x017A, 0x010C, 0x015F, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x011A,  // B0
    0x015E, 0x2563, 0x2551, 0x2557, 0x255D, 0x017B, 0x017C, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x0102, 0x0103,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8
    0x0111, 0x0110, 0x010E, 0x00CB, 0x010F, 0x0147, 0x00CD, 0x00CE,  // D0
    0x011B, 0x2518, 0x250C, 0x2588, 0x2584, 0x0162, 0x016E, 0x2580,  // D8
    0x00D3, 0x00DF, 0x00D4, 0x0143, 0x0144, 0x0148, 0x0160, 0x0161,  // E0
    0x0154, 0x00DA, 0x0155, 0x0170, 0x00FD, 0x00DD, 0x0163, 0x00B4,  // E8
    0x00AD, 0x02DD, 0x02DB, 0x02C7, 0x02D8, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x02D9, 0x0171, 0x0158, 0x0159, 0x25A0, 0x00A0,  // F8
};

// The PC's own glyphs for the control bytes 0x00 to 0x1F, so that a cell
// holding one shows it rather than acting on it; 0 shows as a blank.
inline constexpr char16_t kControlGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
};
inline constexpr char16_t kDeleteGlyph = 0x2302;  // house, for 0x7F

}  // namespace cp852_tables

// The Unicode code point of a CP852 byte; bytes below 0x80 are ASCII.
constexpr char32_t Cp852ToUnicode(std::uint8_t byte) {
  return byte < 0x80 ? char32_t{byte} : char32_t{cp852_tables::kUpperHalf[byte - 0x80]};
}

// The CP852 byte of a code point; false when code page 852 has none. The
// PC glyphs of the control bytes do not map back (typing a smiley gives
// nothing).
bool UnicodeToCp852(char32_t codePoint, std::uint8_t& byte);

// What a cell holding `byte` shows: its CP852 character; for 1..31 and 127
// the PC glyph (smiley, card suits, arrows ...); for 0 a blank. All of them
// lie in the Basic Multilingual Plane.
constexpr char32_t CellGlyph(std::uint8_t byte) {
  if (byte < 0x20) return cp852_tables::kControlGlyphs[byte];
  if (byte == 0x7F) return cp852_tables::kDeleteGlyph;
  return Cp852ToUnicode(byte);
}

// A character of the Basic Multilingual Plane in UTF-8: one to three bytes.
struct Utf8Bytes {
  std::uint8_t length;
  char bytes[3];
};

// The UTF-8 form of a code point below U+10000.
constexpr Utf8Bytes EncodeUtf8(char32_t c) {
  if (c < 0x80) return {1, {static_cast<char>(c), 0, 0}};
  if (c < 0x800) {
    return {2, {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F)), 0}};
  }
  return {3,
          {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
           static_cast<char>(0x80 | (c & 0x3F))}};
}

// The UTF-8 form of a CP852 byte's character.
constexpr Utf8Bytes Cp852ToUtf8(std::uint8_t byte) { return EncodeUtf8(Cp852ToUnicode(byte)); }

}  // namespace platform
