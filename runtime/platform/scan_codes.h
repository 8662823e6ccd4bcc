// PC keyboard scan codes (set 1 make codes) of the keys the console layer
// knows by name. Input events carry them; grey keys of the separate block and
// keypad Enter and slash share the code of their twin and set kEnhancedKey.
#pragma once

#include <cstdint>

namespace platform::scan {

constexpr std::uint8_t kEsc = 1;
constexpr std::uint8_t kDigit1 = 2;  // the main block's 1 ... 9, 0, minus, equals: 2 ... 13
constexpr std::uint8_t kEquals = 13;
constexpr std::uint8_t kBackspace = 14;
constexpr std::uint8_t kTab = 15;
constexpr std::uint8_t kEnter = 28;
constexpr std::uint8_t kCtrl = 29;
constexpr std::uint8_t kLeftShift = 42;
constexpr std::uint8_t kSlash = 53;
constexpr std::uint8_t kRightShift = 54;
constexpr std::uint8_t kKeypadStar = 55;
constexpr std::uint8_t kAlt = 56;
constexpr std::uint8_t kSpace = 57;
constexpr std::uint8_t kCapsLock = 58;
constexpr std::uint8_t kF1 = 59;  // F1 ... F10: 59 ... 68
constexpr std::uint8_t kF10 = 68;
constexpr std::uint8_t kNumLock = 69;
constexpr std::uint8_t kScrollLock = 70;
constexpr std::uint8_t kHome = 71;
constexpr std::uint8_t kUp = 72;
constexpr std::uint8_t kPgUp = 73;
constexpr std::uint8_t kKeypadMinus = 74;
constexpr std::uint8_t kLeft = 75;
constexpr std::uint8_t kKeypad5 = 76;
constexpr std::uint8_t kRight = 77;
constexpr std::uint8_t kKeypadPlus = 78;
constexpr std::uint8_t kEnd = 79;
constexpr std::uint8_t kDown = 80;
constexpr std::uint8_t kPgDn = 81;
constexpr std::uint8_t kIns = 82;
constexpr std::uint8_t kDel = 83;
constexpr std::uint8_t kF11 = 87;
constexpr std::uint8_t kF12 = 88;

}  // namespace platform::scan
