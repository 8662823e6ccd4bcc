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
#pragma once

#include <cstdint>

#include "runtime/platform/console.h"
#include "runtime/platform/scan_codes.h"
#include "runtime/platform/us_layout.h"

namespace platform {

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
    constexpr char kWithCtrl[] = "\\]6-";  // 0x1C ... 0x1F
    return {UsKeyOf(static_cast<std::uint8_t>(kWithCtrl[byte - 0x1C])).scanCode, byte,
            kLeftCtrlPressed};
  }
  const UsKey key = UsKeyOf(byte);
  return {key.scanCode, byte, key.shifted ? std::uint32_t{kShiftPressed} : 0u};
}

}  // namespace platform
