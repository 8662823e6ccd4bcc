// Types keys into the console's input as the console's own key records
// (press and release, virtual-key code, scan code, character, control key
// state), written with WriteConsoleInputW, and then runs a command line in
// the same console; the program finds the keys typed ahead. Exits with the
// command's exit code.
// Usage: type_keys KEYS COMMAND_LINE [STEP...]
// The steps follow the start, one after another: "wait:TEXT" polls the
// console's screen buffer until TEXT shows, "cursor:COLUMN,ROW" until the
// console's cursor stands there, "read" until the program has taken every
// key typed, "size:COLUMNSxROWS" makes the
// buffer that size (as a console that wraps on a resize does when its
// window is resized), "keys:KEYS" types more keys. A step that fails (a text
// that never shows) ends the command and the helper with 96, and names
// itself on the standard error.
// KEYS is text, each character one key stroke, but for:
//   |        Enter;
//   ^        Shift pressed and released alone, which types nothing;
//   {DIGITS} the Alt-number entry: Alt held, the digits on the keypad, Alt
//            released;
//   €        AltGr+E, as a Hungarian or German layout types it;
//   a character beyond the Basic Multilingual Plane (an emoji): its two
//            UTF-16 halves, each as a key of its own (VK_PACKET), as the
//            console gets a character that no key of the layout types.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/windows/programs/key_record.h"

namespace {

constexpr WORD kPacketKey = 0xE7;  // VK_PACKET: a character without a key

struct Records {
  std::vector<INPUT_RECORD> list;

  void Add(bool down, WORD virtualKey, WORD scanCode, WCHAR character, DWORD state) {
    list.push_back(KeyRecord(down, virtualKey, scanCode, character, NUMLOCK_ON | state));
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
    } else if (c == U'^') {
      Add(true, VK_SHIFT, 0x2A, 0, SHIFT_PRESSED);
      Add(false, VK_SHIFT, 0x2A, 0, 0);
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

HANDLE OpenDevice(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

bool Type(HANDLE input, const std::wstring& keys) {
  Records r = Strokes(keys);
  DWORD written = 0;
  return WriteConsoleInputW(input, r.list.data(), static_cast<DWORD>(r.list.size()), &written) &&
         written == r.list.size();
}

// Everything the console's screen buffer holds, row after row.
std::wstring BufferText(HANDLE output) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(output, &info)) return L"";
  std::wstring text(static_cast<std::size_t>(info.dwSize.X) * info.dwSize.Y, L' ');
  DWORD read = 0;
  ReadConsoleOutputCharacterW(output, text.data(), static_cast<DWORD>(text.size()), COORD{0, 0},
                              &read);
  return text;
}

// The buffer's rows on the standard error, for a failed step: the pane may
// show less than the buffer holds.
void ShowBuffer(HANDLE output) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(output, &info)) return;
  const std::wstring text = BufferText(output);
  std::fwprintf(stderr, L"the buffer (%d x %d, cursor %d,%d):\n", info.dwSize.X, info.dwSize.Y,
                info.dwCursorPosition.X + 1, info.dwCursorPosition.Y + 1);
  for (std::size_t at = 0; at + info.dwSize.X <= text.size(); at += info.dwSize.X) {
    std::wstring row = text.substr(at, info.dwSize.X);
    row.erase(row.find_last_not_of(L' ') + 1);
    std::fwprintf(stderr, L"|%ls\n", row.c_str());
  }
}

// Polls the buffer until `text` shows (half a minute at most: the test
// waits longer for the helper's end).
bool WaitFor(HANDLE output, const std::wstring& text) {
  for (int i = 0; i < 3000; ++i) {
    if (BufferText(output).find(text) != std::wstring::npos) return true;
    Sleep(10);
  }
  return false;
}

// The screen buffer becomes COLUMNS x ROWS, its window all of it, as a
// console does that wraps its text on a resize.
bool Resize(HANDLE output, const std::wstring& size) {
  const std::size_t x = size.find(L'x');
  const auto columns = static_cast<SHORT>(std::stoi(size.substr(0, x)));
  const auto rows = static_cast<SHORT>(std::stoi(size.substr(x + 1)));
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(output, &info)) return false;
  const SMALL_RECT window{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
  const bool shrinking = columns < info.dwSize.X || rows < info.dwSize.Y;
  if (shrinking) SetConsoleWindowInfo(output, TRUE, &window);
  const bool ok = SetConsoleScreenBufferSize(output, COORD{columns, rows}) != 0;
  if (!shrinking) SetConsoleWindowInfo(output, TRUE, &window);
  return ok;
}

// Polls the console's cursor until it stands at "COLUMN,ROW" (from 1; a
// half a minute at most).
bool WaitForCursor(HANDLE output, const std::wstring& at) {
  const std::size_t comma = at.find(L',');
  const int col = std::stoi(at.substr(0, comma));
  const int row = std::stoi(at.substr(comma + 1));
  for (int i = 0; i < 3000; ++i) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(output, &info) && info.dwCursorPosition.X + 1 == col &&
        info.dwCursorPosition.Y + 1 == row) {
      return true;
    }
    Sleep(10);
  }
  return false;
}

// Polls the console's input until the program has taken every key typed
// (half a minute at most). The console layer looks at the buffer's size
// before it takes a key, so a size set before those keys has been seen.
bool WaitUntilRead(HANDLE input) {
  for (int i = 0; i < 3000; ++i) {
    DWORD waiting = 0;
    if (GetNumberOfConsoleInputEvents(input, &waiting) && waiting == 0) return true;
    Sleep(10);
  }
  return false;
}

// One step of what follows the start: "wait:TEXT", "cursor:COLUMN,ROW",
// "read", "size:COLUMNSxROWS" or "keys:KEYS".
bool Step(HANDLE input, HANDLE output, const std::wstring& step) {
  const std::size_t colon = step.find(L':');
  const std::wstring what = step.substr(0, colon);
  const std::wstring argument = step.substr(colon + 1);
  if (what == L"wait") return WaitFor(output, argument);
  if (what == L"cursor") return WaitForCursor(output, argument);
  if (what == L"read") return WaitUntilRead(input);
  if (what == L"size") return Resize(output, argument);
  if (what == L"keys") return Type(input, argument);
  return false;
}

}  // namespace

// The wide command line: the keys and the command keep every character,
// whatever the system's ANSI code page.
int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc < 3) return 99;
  const HANDLE input = OpenDevice(L"CONIN$");
  const HANDLE output = OpenDevice(L"CONOUT$");
  if (!Type(input, argv[1])) return 98;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::wstring line = argv[2];
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return 97;
  }
  for (int i = 3; i < argc; ++i) {
    if (!Step(input, output, argv[i])) {
      std::fwprintf(stderr, L"type_keys: the step %ls failed\n", argv[i]);
      ShowBuffer(output);
      TerminateProcess(process.hProcess, 96);
      return 96;
    }
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 0;
  GetExitCodeProcess(process.hProcess, &exitCode);
  return static_cast<int>(exitCode);
}
