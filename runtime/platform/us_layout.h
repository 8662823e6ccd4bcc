// The US keyboard layout: the PC key that types each ASCII character, and
// whether Shift is part of it. Terminals and scripted input send characters;
// the console layer's keys carry the scan code of the key that made them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "runtime/platform/scan_codes.h"

namespace platform {

struct UsKey {
  std::uint8_t scanCode;  // 0: no key types the character
  bool shifted;
};

namespace us_layout {

// Row by row: the unshifted characters, then the shifted ones, from the
// row's first scan code on.
struct Row {
  std::uint8_t firstScan;
  std::string_view plain;
  std::string_view shifted;
};
inline constexpr Row kRows[] = {
    {scan::kDigit1, "1234567890-=", "!@#$%^&*()_+"},
    {scan::kQ, "qwertyuiop[]", "QWERTYUIOP{}"},
    {scan::kA, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {scan::kBackslash, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {scan::kSpace, " ", ""},
};

constexpr std::array<UsKey, 128> MakeKeys() {
  std::array<UsKey, 128> keys{};
  for (const Row& row : kRows) {
    for (std::size_t i = 0; i < row.plain.size(); ++i) {
      keys[static_cast<std::uint8_t>(row.plain[i])] = {
          static_cast<std::uint8_t>(row.firstScan + i), false};
    }
    for (std::size_t i = 0; i < row.shifted.size(); ++i) {
      keys[static_cast<std::uint8_t>(row.shifted[i])] = {
          static_cast<std::uint8_t>(row.firstScan + i), true};
    }
  }
  return keys;
}

inline constexpr std::array<UsKey, 128> kKeys = MakeKeys();

}  // namespace us_layout

// The key that types a printable ASCII character on the US layout; scan
// code 0 for the control bytes and the bytes from 0x80 on.
constexpr UsKey UsKeyOf(std::uint8_t character) {
  return character < 128 ? us_layout::kKeys[character] : UsKey{0, false};
}

}  // namespace platform
