// Types a character code with the Alt-number entry into the console's input
// (Alt held, the digits on the keypad, Alt released), as WriteConsoleInputA
// puts key events there, and then runs the program given in the same
// console; the program finds the keys typed ahead. Exits with its exit code.
// Usage: alt_number DIGITS PROGRAM
#include <windows.h>

#include <string>

namespace {

// Keypad scan codes of the digits 0 ... 9 (NumLock on).
constexpr WORD kKeypadScanCodes[] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73};

INPUT_RECORD Key(bool down, WORD virtualKey, WORD scanCode, char character, DWORD state) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down;
  record.Event.KeyEvent.wRepeatCount = 1;
  record.Event.KeyEvent.wVirtualKeyCode = virtualKey;
  record.Event.KeyEvent.wVirtualScanCode = scanCode;
  record.Event.KeyEvent.uChar.AsciiChar = character;
  record.Event.KeyEvent.dwControlKeyState = state;
  return record;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 99;
  const HANDLE input = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                   nullptr);
  constexpr DWORD kAlt = LEFT_ALT_PRESSED | NUMLOCK_ON;
  INPUT_RECORD records[2 + 2 * 8];
  DWORD count = 0;
  records[count++] = Key(true, VK_MENU, 56, 0, kAlt);
  for (const char* digit = argv[1]; *digit != '\0' && count < 17; ++digit) {
    const int value = *digit - '0';
    const auto virtualKey = static_cast<WORD>(VK_NUMPAD0 + value);
    records[count++] = Key(true, virtualKey, kKeypadScanCodes[value], 0, kAlt);
    records[count++] = Key(false, virtualKey, kKeypadScanCodes[value], 0, kAlt);
  }
  records[count++] = Key(false, VK_MENU, 56, 0, NUMLOCK_ON);
  DWORD written = 0;
  if (!WriteConsoleInputA(input, records, count, &written) || written != count) return 98;

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::string line = std::string("\"") + argv[2] + "\"";
  if (!CreateProcessA(argv[2], line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return 97;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 0;
  GetExitCodeProcess(process.hProcess, &exitCode);
  return static_cast<int>(exitCode);
}
