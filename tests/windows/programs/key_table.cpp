// The key table (tests/support/key_table.h) on the Windows console: each
// stroke as the input records a console makes for it (virtual-key code, scan
// code, character, control key state; press and release), put into the
// console's input with WriteConsoleInputW and read back by the console layer
// on the real console, at a key wait and in a line input. One process for
// the whole table, since each Wine start costs. Writes one line per case to
// REPORT ("ok ..." or "FAIL ...") and exits with the number of failures.
// Usage: key_table REPORT
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runtime/console.h"
#include "runtime/console_layer.h"
#include "runtime/platform/system_console.h"
#include "runtime/startup.h"
#include "tests/support/key_table.h"
#include "tests/windows/programs/key_record.h"

namespace {

using test_support::keys::Key;
using test_support::keys::Stroke;

struct Records {
  std::vector<INPUT_RECORD> list;
  // The lock keys' state that every record carries: Num Lock on, as on most
  // consoles.
  DWORD locks = NUMLOCK_ON;

  void Add(bool down, WORD virtualKey, WORD scanCode, char16_t character, DWORD state) {
    list.push_back(KeyRecord(down, virtualKey, scanCode, static_cast<WCHAR>(character), locks | state));
  }

  void Tap(WORD virtualKey, WORD scanCode, char16_t character = 0, DWORD state = 0) {
    Add(true, virtualKey, scanCode, character, state);
    Add(false, virtualKey, scanCode, character, state);
  }

  // A modifier held around a key: its own press carries its bit, its
  // release none.
  void With(WORD modifierKey, WORD modifierScan, DWORD bit, WORD virtualKey, WORD scanCode,
            char16_t character, DWORD state) {
    Add(true, modifierKey, modifierScan, 0, bit);
    Tap(virtualKey, scanCode, character, bit | state);
    Add(false, modifierKey, modifierScan, 0, 0);
  }
  void Alone(WORD modifierKey, WORD modifierScan, DWORD bit) {
    Add(true, modifierKey, modifierScan, 0, bit);
    Add(false, modifierKey, modifierScan, 0, 0);
  }
  void Shifted(WORD vk, WORD scan, char16_t ch, DWORD state = 0) {
    With(VK_SHIFT, 0x2A, SHIFT_PRESSED, vk, scan, ch, state);
  }
  void Ctrl(WORD vk, WORD scan, char16_t ch, DWORD state = 0) {
    With(VK_CONTROL, 0x1D, LEFT_CTRL_PRESSED, vk, scan, ch, state);
  }
  void Alt(WORD vk, WORD scan, char16_t ch, DWORD state = 0) {
    With(VK_MENU, 0x38, LEFT_ALT_PRESSED, vk, scan, ch, state);
  }

  // A lock key pressed twice, so that its state is back as it was; its
  // press changes the state bit that its own records already carry.
  void ToggleTwice(WORD virtualKey, WORD scanCode, DWORD bit, DWORD state = 0) {
    for (int i = 0; i < 2; ++i) {
      locks ^= bit;
      Tap(virtualKey, scanCode, 0, state);
    }
  }
};

// Scan codes of the letters a ... z on a PC keyboard.
constexpr WORD kLetterScanCodes[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                       0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                       0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

WORD LetterKey(char c) { return static_cast<WORD>('A' + (c - 'a')); }
WORD LetterScan(char c) { return kLetterScanCodes[c - 'a']; }

void AddAltNumber(Records& r, const Stroke& s) {
  r.Add(true, VK_MENU, 0x38, 0, LEFT_ALT_PRESSED);
  for (const char* d = s.digits; *d != '\0'; ++d) {
    const int digit = *d - '0';
    r.Tap(static_cast<WORD>(VK_NUMPAD0 + digit), kKeypadScanCodes[digit], 0, LEFT_ALT_PRESSED);
  }
  r.Add(false, VK_MENU, 0x38, s.altRelease, 0);
}

void AddStroke(Records& r, const Stroke& s) {
  constexpr DWORD kGrey = ENHANCED_KEY;
  switch (s.key) {
    case Key::Character: r.Tap(LetterKey(s.character), LetterScan(s.character), s.character); break;
    case Key::Enter: r.Tap(VK_RETURN, 0x1C, u'\r'); break;
    case Key::Home: r.Tap(VK_HOME, 0x47, 0, kGrey); break;
    case Key::End: r.Tap(VK_END, 0x4F, 0, kGrey); break;
    case Key::Left: r.Tap(VK_LEFT, 0x4B, 0, kGrey); break;
    case Key::Right: r.Tap(VK_RIGHT, 0x4D, 0, kGrey); break;
    case Key::Up: r.Tap(VK_UP, 0x48, 0, kGrey); break;
    case Key::Backspace: r.Tap(VK_BACK, 0x0E, 8); break;
    case Key::Esc: r.Tap(VK_ESCAPE, 0x01, 27); break;
    case Key::CtrlS: r.Ctrl('S', 0x1F, 0x13); break;
    case Key::CtrlY: r.Ctrl('Y', 0x15, 0x19); break;
    case Key::KeypadEnter: r.Tap(VK_RETURN, 0x1C, u'\r', kGrey); break;
    case Key::KeypadSlash: r.Tap(VK_DIVIDE, 0x35, u'/', kGrey); break;
    case Key::F1: r.Tap(VK_F1, 0x3B); break;
    case Key::F10: r.Tap(VK_F10, 0x44); break;
    case Key::F11: r.Tap(VK_F11, 0x57); break;
    case Key::F12: r.Tap(VK_F12, 0x58); break;
    case Key::ShiftF1: r.Shifted(VK_F1, 0x3B, 0); break;
    case Key::CtrlF10: r.Ctrl(VK_F10, 0x44, 0); break;
    case Key::AltF1: r.Alt(VK_F1, 0x3B, 0); break;
    case Key::CtrlLeft: r.Ctrl(VK_LEFT, 0x4B, 0, kGrey); break;
    case Key::Alt1: r.Alt('1', 0x02, u'1'); break;
    case Key::ShiftTab: r.Shifted(VK_TAB, 0x0F, u'\t'); break;
    case Key::Shift: r.Alone(VK_SHIFT, 0x2A, SHIFT_PRESSED); break;
    case Key::Ctrl: r.Alone(VK_CONTROL, 0x1D, LEFT_CTRL_PRESSED); break;
    case Key::Alt: r.Alone(VK_MENU, 0x38, LEFT_ALT_PRESSED); break;
    case Key::CapsLock: r.ToggleTwice(VK_CAPITAL, 0x3A, CAPSLOCK_ON); break;
    case Key::NumLock: r.ToggleTwice(VK_NUMLOCK, 0x45, NUMLOCK_ON, kGrey); break;
    case Key::ScrollLock: r.ToggleTwice(VK_SCROLL, 0x46, SCROLLLOCK_ON); break;
    case Key::ReleaseOnly: r.Add(false, 'A', 0x1E, u'a', 0); break;
    case Key::AltNumber: AddAltNumber(r, s); break;
  }
}

HANDLE ConsoleInputDevice() {
  return CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

// Starts a case afresh: an empty input queue, no key pending, no entry.
bool Type(HANDLE input, const std::vector<Stroke>& strokes) {
  FlushConsoleInputBuffer(input);
  rt::console_layer::AttachConsole(platform::SystemConsole());
  Records r;
  for (const Stroke& s : strokes) AddStroke(r, s);
  AddStroke(r, test_support::keys::Char(test_support::keys::kSentinel));
  DWORD written = 0;
  return WriteConsoleInputW(input, r.list.data(), static_cast<DWORD>(r.list.size()), &written) &&
         written == r.list.size();
}

std::string Codes(const std::vector<std::uint8_t>& codes) {
  std::string text;
  for (std::uint8_t code : codes) text += (text.empty() ? "" : " ") + std::to_string(code);
  return "[" + text + "]";
}

std::string Visible(const std::string& line) {
  std::string text;
  for (char c : line) {
    if (c == '\r') text += "\\r";
    else if (c == '\n') text += "\\n";
    else text += c;
  }
  return text.size() > 40 ? text.substr(0, 20) + "...(" + std::to_string(line.size()) + ")" : text;
}

struct Report {
  FILE* file;
  int failures = 0;

  void Case(bool passed, const char* name, const std::string& got, const std::string& expected) {
    if (!passed) ++failures;
    std::fprintf(file, "%s %s: %s%s\n", passed ? "ok" : "FAIL", name, got.c_str(),
                 passed ? "" : (" (expected " + expected + ")").c_str());
    std::fflush(file);
  }
};

void KeyWaitCases(HANDLE input, Report& report) {
  for (const auto& c : test_support::keys::KeyWaitCases()) {
    if (!Type(input, c.strokes)) {
      report.Case(false, c.name, "WriteConsoleInputW failed", "");
      continue;
    }
    // Up to the sentinel, so that a case that yields too few keys does not
    // wait for more.
    std::vector<std::uint8_t> codes;
    bool sentinel = false;
    while (!sentinel && codes.size() <= c.codes.size()) {
      const std::uint8_t code = rt::ReadKey();
      sentinel = code == test_support::keys::kSentinel;
      if (!sentinel) codes.push_back(code);
    }
    report.Case(codes == c.codes && sentinel, c.name, Codes(codes), Codes(c.codes));
  }
}

void LineCases(HANDLE input, Report& report) {
  for (const auto& c : test_support::keys::LineCases()) {
    if (!Type(input, c.strokes)) {
      report.Case(false, c.name, "WriteConsoleInputW failed", "");
      continue;
    }
    rt::TextFile& channel = rt::ConsoleInput();
    rt::console_layer::LineInput(channel);
    const std::string line(reinterpret_cast<const char*>(channel.buffer),
                           static_cast<std::size_t>(channel.bufEnd));
    const bool sentinel = rt::ReadKey() == test_support::keys::kSentinel;
    report.Case(line == c.line && sentinel, c.name, Visible(line) + (sentinel ? "" : " and more"),
                Visible(c.line));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 99;
  Report report{std::fopen(argv[1], "w")};
  if (report.file == nullptr) return 98;
  rt::StartRuntime();
  const HANDLE input = ConsoleInputDevice();
  KeyWaitCases(input, report);
  LineCases(input, report);
  std::fprintf(report.file, "%d failed\n", report.failures);
  std::fclose(report.file);
  return report.failures;
}
