// The key that a byte of typed text stands for, where only the byte comes
// (a terminal's legacy input, a line of standard input, a scripted text):
// the PC key that sends it. The one rule, for every console of the platform
// side:
//   - 8 and 127 are Backspace (127 is what terminals send for it, 8 what
//     others and Ctrl-Backspace send), giving the byte 8; 9 Tab, 13 Enter,
//     27 Esc;
//   - the other bytes 1 ... 26 are Ctrl with the letter A ... Z;
//   - 0 is Ctrl-2, the PC's NUL: no character, so it reads as an extended
//     key; 28 ... 31 are Ctrl with backslash, ], 6 and minus;
//   - a printable ASCII character is its key on the US layout (Shift where
//     the layout needs it); a byte from 128 on has no key of its own.
// And the other way, for a terminal that reports Ctrl with a key rather
// than the byte (the kitty protocol): the byte that Ctrl with it types.
#pragma once

#include <cstdint>

#include "runtime/platform/console.h"
#include "runtime/platform/scan_codes.h"
#include "runtime/platform/us_layout.h"

namespace platform {

namespace byte_key {
// Besides the letters, the keys that Ctrl turns into a control byte: 27 ... 31.
inline constexpr char kCtrlSigns[] = "[\\]6-";
}  // namespace byte_key

struct ByteKey {
  std::uint8_t scanCode;
  std::uint8_t character;  // what the key press carries
  std::uint32_t controlKeyState;
};

constexpr ByteKey KeyOfByte(std::uint8_t byte) {
  switch (byte) {
    case 0x08:
    case 0x7F:
      return {scan::kBackspace, 0x08, 0};
    case 0x09:
      return {scan::kTab, 0x09, 0};
    case 0x0D:
      return {scan::kEnter, 0x0D, 0};
    case 0x1B:
      return {scan::kEsc, 0x1B, 0};
    case 0x00:
      return {UsKeyOf('2').scanCode, 0x00, kLeftCtrlPressed};
    default:
      break;
  }
  if (byte <= 0x1A) {
    return {UsKeyOf(static_cast<std::uint8_t>('a' + byte - 1)).scanCode, byte, kLeftCtrlPressed};
  }
  if (byte < 0x20) {
    const char sign = byte_key::kCtrlSigns[byte - 0x1B];
    return {UsKeyOf(static_cast<std::uint8_t>(sign)).scanCode, byte, kLeftCtrlPressed};
  }
  const UsKey key = UsKeyOf(byte);
  return {key.scanCode, byte, key.shifted ? std::uint32_t{kShiftPressed} : 0u};
}

// The other way: the byte that Ctrl with the key of an unshifted character
// types, as on a PC; 0 where it types none (Ctrl-2 gives NUL, which is no
// character either).
constexpr std::uint8_t ControlByteOf(char32_t key) {
  if (key >= 'a' && key <= 'z') return static_cast<std::uint8_t>(key - 'a' + 1);
  for (std::uint8_t i = 0; i < sizeof byte_key::kCtrlSigns - 1; ++i) {
    if (key == static_cast<char32_t>(byte_key::kCtrlSigns[i])) return 0x1B + i;
  }
  return 0;
}

}  // namespace platform
