// Key events as every console builds them, and the one rule for a console
// whose input has ended: every key read is Enter, so that every wait ends.
#pragma once

#include <cstdint>

#include "runtime/platform/console.h"
#include "runtime/platform/scan_codes.h"

namespace platform {

inline InputEvent MakeKeyEvent(std::uint8_t scanCode, std::uint8_t character,
                           std::uint32_t controlKeyState = 0, bool down = true) {
  InputEvent key;
  key.kind = InputEvent::Kind::Key;
  key.keyDown = down;
  key.scanCode = scanCode;
  key.character = character;
  key.controlKeyState = controlKeyState;
  return key;
}

// What a key read yields once the input has ended.
inline InputEvent EnterPress() { return MakeKeyEvent(scan::kEnter, 13); }

}  // namespace platform
