// A key event as one short line of text, for tests that compare what a
// decoder or a terminal delivered: "48 00 LCtrl Enh" (scan code and character
// in hex, then the state bits), "up ..." for a release.
#pragma once

#include <cstdio>
#include <string>

#include "runtime/platform/console.h"

namespace test_support {

inline std::string KeyEventText(const platform::InputEvent& event) {
  static constexpr struct {
    std::uint32_t bit;
    const char* name;
  } kBits[] = {{platform::kShiftPressed, "Shift"},     {platform::kLeftAltPressed, "LAlt"},
               {platform::kRightAltPressed, "RAlt"},   {platform::kLeftCtrlPressed, "LCtrl"},
               {platform::kRightCtrlPressed, "RCtrl"}, {platform::kNumLockOn, "Num"},
               {platform::kCapsLockOn, "Caps"},        {platform::kEnhancedKey, "Enh"}};
  char text[16];
  std::snprintf(text, sizeof text, "%02X %02X", event.scanCode, event.character);
  std::string described = event.keyDown ? text : std::string("up ") + text;
  for (const auto& bit : kBits) {
    if (event.controlKeyState & bit.bit) described += std::string(" ") + bit.name;
  }
  return described;
}

}  // namespace test_support
