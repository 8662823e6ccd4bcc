// Types keys into the console's input as the console's own key records
// (press and release, virtual-key code, scan code, character, control key
// state), written with WriteConsoleInputW, and then runs a command line in
// the same console; the program finds the keys typed ahead. Exits with the
// command's exit code.
// Usage: type_keys KEYS COMMAND_LINE
// KEYS is text, each character one key stroke, but for:
//   |        Enter;
//   {DIGITS} the Alt-number entry: Alt held, the digits on the keypad, Alt
//            released;
//   €        AltGr+E, as a Hungarian or German layout types it;
//   a character beyond the Basic Multilingual Plane (an emoji): its two
//            UTF-16 halves, each as a key of its own (VK_PACKET), as the
//            console gets a character that no key of the layout types.
#include <windows.h>

#include <string>
#include <vector>

namespace {

constexpr WORD kPacketKey = 0xE7;  // VK_PACKET: a character without a key
// Keypad scan codes of the digits 0 ... 9.
constexpr WORD kKeypadScanCodes[] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};

struct Records {
  std::vector<INPUT_RECORD> list;

  void Add(bool down, WORD virtualKey, WORD scanCode, WCHAR character, DWORD state) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    key.bKeyDown = down;
    key.wRepeatCount = 1;
    key.wVirtualKeyCode = virtualKey;
    key.wVirtualScanCode = scanCode;
    key.uChar.UnicodeChar = character;
    key.dwControlKeyState = NUMLOCK_ON | state;
    list.push_back(record);
  }
  void Tap(WORD virtualKey, WORD scanCode, WCHAR character, DWORD state = 0) {
    Add(true, virtualKey, scanCode, character, state);
    Add(false, virtualKey, scanCode, character, state);
  }

  // The console sends AltGr as left Ctrl with right Alt.
  void AltGr(WORD virtualKey, WORD scanCode, WCHAR character) {
    constexpr DWORD kAltGr = LEFT_CTRL_PRESSED | RIGHT_ALT_PRESSED;
    Add(true, VK_CONTROL, 0x1D, 0, LEFT_CTRL_PRESSED);
    Add(true, VK_MENU, 0x38, 0, kAltGr | ENHANCED_KEY);
    Tap(virtualKey, scanCode, character, kAltGr);
    Add(false, VK_MENU, 0x38, 0, LEFT_CTRL_PRESSED | ENHANCED_KEY);
    Add(false, VK_CONTROL, 0x1D, 0, 0);
  }

  void AltNumber(const std::wstring& digits) {
    Add(true, VK_MENU, 0x38, 0, LEFT_ALT_PRESSED);
    for (wchar_t d : digits) {
      const int digit = d - L'0';
      Tap(static_cast<WORD>(VK_NUMPAD0 + digit), kKeypadScanCodes[digit], 0, LEFT_ALT_PRESSED);
    }
    Add(false, VK_MENU, 0x38, 0, 0);
  }

  void Character(char32_t c) {
    if (c == U'|') {
      Tap(VK_RETURN, 0x1C, L'\r');
    } else if (c == U'€') {
      AltGr('E', 0x12, static_cast<WCHAR>(c));
    } else if (c > 0xFFFF) {
      const char32_t v = c - 0x10000;
      Tap(kPacketKey, 0, static_cast<WCHAR>(0xD800 + (v >> 10)));
      Tap(kPacketKey, 0, static_cast<WCHAR>(0xDC00 + (v & 0x3FF)));
    } else {
      const bool letter = (c >= U'a' && c <= U'z');
      const bool digit = (c >= U'0' && c <= U'9');
      const WORD key = letter ? static_cast<WORD>('A' + (c - U'a')) : digit ? static_cast<WORD>(c) : 0;
      Tap(key, 0, static_cast<WCHAR>(c));
    }
  }
};

// The next character of `text` from `i` on (a surrogate pair is one).
char32_t NextCharacter(const std::wstring& text, std::size_t& i) {
  const char32_t first = text[i++];
  if (first >= 0xD800 && first < 0xDC00 && i < text.size()) {
    return 0x10000 + ((first - 0xD800) << 10) + (text[i++] - 0xDC00);
  }
  return first;
}

Records Strokes(const std::wstring& keys) {
  Records r;
  std::size_t i = 0;
  while (i < keys.size()) {
    if (keys[i] == L'{') {
      const std::size_t end = keys.find(L'}', i);
      r.AltNumber(keys.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      r.Character(NextCharacter(keys, i));
    }
  }
  return r;
}

}  // namespace

// The wide command line: the keys and the command keep every character,
// whatever the system's ANSI code page.
int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc != 3) return 99;
  const HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                   nullptr);
  Records r = Strokes(argv[1]);
  DWORD written = 0;
  if (!WriteConsoleInputW(input, r.list.data(), static_cast<DWORD>(r.list.size()), &written) ||
      written != r.list.size()) {
    return 98;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::wstring line = argv[2];
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return 97;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 0;
  GetExitCodeProcess(process.hProcess, &exitCode);
  return static_cast<int>(exitCode);
}
