// PC keyboard scan codes (set 1 make codes), the one list of them. Input
// events carry them; grey keys of the separate block, the right Ctrl and Alt,
// keypad Enter and slash share the code of their twin and set kEnhancedKey.
#pragma once

#include <cstdint>

namespace platform::scan {

constexpr std::uint8_t kEsc = 0x01;
constexpr std::uint8_t kDigit1 = 0x02;  // the main block's 1 ... 9, 0, minus, equals: 2 ... 13
constexpr std::uint8_t kEquals = 0x0D;
constexpr std::uint8_t kBackspace = 0x0E;
constexpr std::uint8_t kTab = 0x0F;
constexpr std::uint8_t kQ = 0x10;  // the top letter row, Q ... P, [ and ]: 16 ... 27
constexpr std::uint8_t kEnter = 0x1C;
constexpr std::uint8_t kCtrl = 0x1D;
constexpr std::uint8_t kA = 0x1E;  // the middle letter row, A ... L, ; ' and `: 30 ... 41
constexpr std::uint8_t kLeftShift = 0x2A;
constexpr std::uint8_t kBackslash = 0x2B;  // then the bottom row, Z ... M , . /: 44 ... 53
constexpr std::uint8_t kSlash = 0x35;
constexpr std::uint8_t kRightShift = 0x36;
constexpr std::uint8_t kKeypadStar = 0x37;
constexpr std::uint8_t kAlt = 0x38;
constexpr std::uint8_t kSpace = 0x39;
constexpr std::uint8_t kCapsLock = 0x3A;
constexpr std::uint8_t kF1 = 0x3B;
constexpr std::uint8_t kF2 = 0x3C;
constexpr std::uint8_t kF3 = 0x3D;
constexpr std::uint8_t kF4 = 0x3E;
constexpr std::uint8_t kF5 = 0x3F;
constexpr std::uint8_t kF6 = 0x40;
constexpr std::uint8_t kF7 = 0x41;
constexpr std::uint8_t kF8 = 0x42;
constexpr std::uint8_t kF9 = 0x43;
constexpr std::uint8_t kF10 = 0x44;
constexpr std::uint8_t kNumLock = 0x45;
constexpr std::uint8_t kScrollLock = 0x46;
constexpr std::uint8_t kHome = 0x47;
constexpr std::uint8_t kUp = 0x48;
constexpr std::uint8_t kPgUp = 0x49;
constexpr std::uint8_t kKeypadMinus = 0x4A;
constexpr std::uint8_t kLeft = 0x4B;
constexpr std::uint8_t kKeypad5 = 0x4C;
constexpr std::uint8_t kRight = 0x4D;
constexpr std::uint8_t kKeypadPlus = 0x4E;
constexpr std::uint8_t kEnd = 0x4F;
constexpr std::uint8_t kDown = 0x50;
constexpr std::uint8_t kPgDn = 0x51;
constexpr std::uint8_t kIns = 0x52;
constexpr std::uint8_t kDel = 0x53;
constexpr std::uint8_t kF11 = 0x57;
constexpr std::uint8_t kF12 = 0x58;
constexpr std::uint8_t kLeftWindows = 0x5B;   // grey
constexpr std::uint8_t kRightWindows = 0x5C;  // grey
constexpr std::uint8_t kMenu = 0x5D;          // grey

// The keypad's digits and point are the navigation keys above: Num Lock
// decides which they give, and the grey twins carry kEnhancedKey.
constexpr std::uint8_t kKeypad7 = kHome;
constexpr std::uint8_t kKeypad8 = kUp;
constexpr std::uint8_t kKeypad9 = kPgUp;
constexpr std::uint8_t kKeypad4 = kLeft;
constexpr std::uint8_t kKeypad6 = kRight;
constexpr std::uint8_t kKeypad1 = kEnd;
constexpr std::uint8_t kKeypad2 = kDown;
constexpr std::uint8_t kKeypad3 = kPgDn;
constexpr std::uint8_t kKeypad0 = kIns;
constexpr std::uint8_t kKeypadDot = kDel;
// Keypad Enter and slash: kEnter and kSlash, grey.

}  // namespace platform::scan
