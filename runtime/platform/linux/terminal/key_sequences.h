// The keys that terminals send as sequences, as data: the legacy forms of
// xterm, VT220, rxvt and the Linux console, and the kitty keyboard protocol's
// key numbers.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform::terminal {

// A PC key: its scan code (set 1), the CP852 character it gives unmodified
// (0 for none), and whether it is a grey key of the separate block (E0 xx).
struct KeyInfo {
  std::uint8_t scanCode;
  std::uint8_t character;
  bool enhanced;
};

// The key of a legacy sequence given by its form without the modifier
// parameter: the introducer ('[' for CSI, 'O' for SS3), the number where the
// final byte needs one, and the final byte. "[A" is Up (also CSI 1;5A), "OP"
// F1, "[15~" F5, "[[A" F1 of the Linux console. Null for unknown forms.
const KeyInfo* LegacyKey(std::string_view form);

// Kitty key numbers that are not characters.
enum : std::uint32_t {
  kKittyLeftShift = 57441,
  kKittyLeftControl = 57442,
  kKittyLeftAlt = 57443,
  kKittyRightShift = 57447,
  kKittyRightControl = 57448,
  kKittyRightAlt = 57449,
  kKittyLevel3Shift = 57453,  // AltGr on most layouts
};

// The key of a kitty key number that stands for no character: Esc, Enter,
// Tab, Backspace, the lock and modifier keys, the keypad. Null for others
// (character keys, and keys a PC keyboard lacks).
const KeyInfo* KittyFunctionalKey(std::uint32_t number);

}  // namespace platform::terminal
