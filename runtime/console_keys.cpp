// ReadKey: turns the console's key events into bytes. A key without a
// character becomes 0 followed by its extended code (the scan code changed by
// the modifier held); navigation and keypad keys pressed with Alt type a
// character code in decimal, delivered when Alt is released.
#include <array>

#include "runtime/console.h"
#include "runtime/console_layer.h"
#include "runtime/platform/scan_codes.h"

namespace rt {

namespace {

using platform::InputEvent;
namespace scan = platform::scan;

// What ReadKey keeps between calls.
struct KeyState {
  bool keyPending = false;  // an extended key's code not yet handed out
  std::uint8_t pendingCode = 0;
  bool altEntryOn = false;  // a character code typed as digits while Alt is held
  std::uint8_t altCode = 0;
};
KeyState keys;

// --- Extended codes -----------------------------------------------------------

enum Modifier { kNone, kShift, kCtrl, kAlt, kModifierCount };

using CodeTable = std::array<std::array<std::uint8_t, 256>, kModifierCount>;

constexpr void AddOffset(CodeTable& t, Modifier m, int first, int last, int offset) {
  for (int s = first; s <= last; ++s) t[m][s] = static_cast<std::uint8_t>(s + offset);
}

// Scan code -> extended code for each modifier; codes the table does not
// change stay the scan code.
constexpr CodeTable BuildExtendedCodes() {
  CodeTable t{};
  for (auto& row : t) {
    for (int s = 0; s < 256; ++s) row[s] = static_cast<std::uint8_t>(s);
  }
  AddOffset(t, kAlt, scan::kDigit1, scan::kEquals, 118);
  t[kAlt][scan::kEnter] = 166;
  t[kAlt][scan::kSlash] = 164;
  AddOffset(t, kAlt, scan::kF1, scan::kF10, 45);
  t[kAlt][scan::kDel] = 163;
  AddOffset(t, kAlt, scan::kF11, scan::kF12, 52);

  t[kCtrl][scan::kTab] = 148;
  t[kCtrl][scan::kSlash] = 149;
  t[kCtrl][scan::kKeypadStar] = 150;
  AddOffset(t, kCtrl, scan::kF1, scan::kF10, 35);
  // Home, Up, PgUp, keypad minus, Left, keypad 5, Right, keypad plus, End,
  // Down, PgDn, Ins, Del: the scan codes from kHome to kDel in order.
  constexpr std::uint8_t kCtrlNavigation[] = {119, 141, 132, 142, 115, 143, 116,
                                              78,  117, 145, 118, 146, 147};
  static_assert(std::size(kCtrlNavigation) == scan::kDel - scan::kHome + 1);
  for (int s = scan::kHome; s <= scan::kDel; ++s) t[kCtrl][s] = kCtrlNavigation[s - scan::kHome];
  AddOffset(t, kCtrl, scan::kF11, scan::kF12, 50);

  AddOffset(t, kShift, scan::kF1, scan::kF10, 25);
  AddOffset(t, kShift, scan::kF11, scan::kF12, 48);

  AddOffset(t, kNone, scan::kF11, scan::kF12, 46);
  return t;
}

constexpr CodeTable kExtendedCodes = BuildExtendedCodes();

// Either Alt counts before either Ctrl, and Ctrl before Shift.
Modifier ModifierHeld(std::uint32_t keyState) {
  if (keyState & (platform::kLeftAltPressed | platform::kRightAltPressed)) return kAlt;
  if (keyState & (platform::kLeftCtrlPressed | platform::kRightCtrlPressed)) return kCtrl;
  if (keyState & platform::kShiftPressed) return kShift;
  return kNone;
}

// --- Events -> keys ---------------------------------------------------------------

struct Key {
  std::uint8_t code;
  bool extended;
};

bool IsModifierKey(std::uint8_t scanCode) {
  switch (scanCode) {
    case scan::kLeftShift:
    case scan::kRightShift:
    case scan::kCtrl:
    case scan::kAlt:
    case scan::kCapsLock:
    case scan::kNumLock:
    case scan::kScrollLock:
      return true;
    default:
      return false;
  }
}

bool AltHeld(std::uint32_t keyState) {
  return keyState & (platform::kLeftAltPressed | platform::kRightAltPressed);
}

// The decimal digit that a navigation or keypad key types in the Alt-number
// entry, or -1.
int AltDigit(std::uint8_t scanCode) {
  constexpr int kDigitOf[] = {7, 8, 9, -1, 4, 5, 6, -1, 1, 2, 3, 0};  // kHome ... kIns
  if (scanCode < scan::kHome || scanCode > scan::kIns) return -1;
  return kDigitOf[scanCode - scan::kHome];
}

bool IsKeypadEnterOrSlash(const InputEvent& e) {
  return (e.controlKeyState & platform::kEnhancedKey) &&
         (e.scanCode == scan::kEnter || e.scanCode == scan::kSlash);
}

bool KeyFromRelease(const InputEvent& e, Key& key) {
  if (e.scanCode != scan::kAlt || !keys.altEntryOn || keys.altCode == 0) return false;
  key = {keys.altCode, false};
  keys.altEntryOn = false;
  keys.altCode = 0;
  return true;
}

bool KeyFromPress(const InputEvent& e, Key& key) {
  if (IsModifierKey(e.scanCode)) return false;
  if (AltHeld(e.controlKeyState)) {
    const int digit = AltDigit(e.scanCode);
    if (digit >= 0) {
      keys.altCode = static_cast<std::uint8_t>((keys.altCode * 10 + digit) % 256);
      keys.altEntryOn = true;
      return false;
    }
  }
  if (e.character == 0 || IsKeypadEnterOrSlash(e) ||
      (e.controlKeyState & platform::kLeftAltPressed)) {
    key = {kExtendedCodes[ModifierHeld(e.controlKeyState)][e.scanCode], true};
  } else if (e.scanCode == scan::kTab && (e.controlKeyState & platform::kShiftPressed)) {
    key = {scan::kTab, true};
  } else {
    key = {e.character, false};
  }
  return true;
}

// Mouse, focus, menu and size events, modifier presses and all other
// releases yield nothing.
bool KeyFromEvent(const InputEvent& e, Key& key) {
  if (e.kind != InputEvent::Kind::Key) return false;
  return e.keyDown ? KeyFromPress(e, key) : KeyFromRelease(e, key);
}

Key WaitForKey() {
  platform::Console& console = console_layer::TheConsole();
  InputEvent event;
  Key key{};
  for (;;) {
    while (!console.TakeEvent(event)) console.WaitForInput();
    if (KeyFromEvent(event, key)) return key;
  }
}

}  // namespace

void console_layer::ResetKeys() { keys = KeyState{}; }

std::uint8_t ReadKey() {
  if (keys.keyPending) {
    keys.keyPending = false;
    return keys.pendingCode;
  }
  const Key key = WaitForKey();
  if (!key.extended) return key.code;
  keys.keyPending = true;
  keys.pendingCode = key.code;
  return 0;
}

}  // namespace rt
