// A key press or release as the console's own input record, for the helpers
// that write keys into the console's input with WriteConsoleInputW.
#pragma once

#include <windows.h>

// Keypad scan codes of the digits 0 ... 9 (the Alt-number entry's keys).
inline constexpr WORD kKeypadScanCodes[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B,
                                              0x4C, 0x4D, 0x47, 0x48, 0x49};

inline INPUT_RECORD KeyRecord(bool down, WORD virtualKey, WORD scanCode, WCHAR character,
                              DWORD controlKeyState) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  KEY_EVENT_RECORD& key = record.Event.KeyEvent;
  key.bKeyDown = down;
  key.wRepeatCount = 1;
  key.wVirtualKeyCode = virtualKey;
  key.wVirtualScanCode = scanCode;
  key.uChar.UnicodeChar = character;
  key.dwControlKeyState = controlKeyState;
  return record;
}
