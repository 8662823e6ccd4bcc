// A key press or release as the console's own input record, for the helpers
// that write keys into the console's input with WriteConsoleInputW.
#pragma once

#include <windows.h>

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
