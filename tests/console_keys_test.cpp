// ReadKey on scripted key events: plain keys, extended codes with their
// modifiers, the pending code, events that yield nothing, Alt-number entry.
#include "runtime/platform/scan_codes.h"
#include "tests/support/console_rig.h"

namespace test_support {
namespace {

namespace scan = platform::scan;
using platform::InputEvent;

constexpr std::uint32_t kLAlt = platform::kLeftAltPressed;
constexpr std::uint32_t kRAlt = platform::kRightAltPressed;
constexpr std::uint32_t kLCtrl = platform::kLeftCtrlPressed;
constexpr std::uint32_t kRCtrl = platform::kRightCtrlPressed;
constexpr std::uint32_t kShift = platform::kShiftPressed;
// Tells keys with the same scan code apart: Enter with this flag is the keypad's and reads as 0,
// 28, while Enter without it reads as 13.
constexpr std::uint32_t kGrey = platform::kEnhancedKey;
constexpr std::uint32_t kNumLock = platform::kNumLockOn;

// One key press and its expected result. In the extended-key test `code` is the second byte, after
// a 0; in the plain-key test it is the only byte.
struct KeyCase {
  const char* name;
  std::uint8_t scanCode;
  std::uint8_t character;
  std::uint32_t keyState;
  std::uint8_t code;
};

// With several modifiers down, Alt wins over Ctrl and Ctrl over Shift: Ctrl Shift F1 gives 94 like
// Ctrl F1, and Alt Ctrl F1 gives 104 like Alt F1. F11 and F12 lie outside the runs of F1 to F10,
// so their codes cannot be reached by counting on from F10. A character in the event does not stop
// a key from being extended, as the keypad slash shows.
TEST(ReadKey, ExtendedKeysGiveZeroThenTheirCode) {
  const KeyCase cases[] = {
      {"F1", scan::kF1, 0, 0, 59},
      {"Up", scan::kUp, 0, kGrey, 72},
      {"Del", scan::kDel, 0, kGrey, 83},
      {"F11", scan::kF11, 0, 0, 133},
      {"F12", scan::kF12, 0, 0, 134},
      {"keypad Enter", scan::kEnter, 13, kGrey, 28},
      {"keypad slash", scan::kSlash, '/', kGrey, 53},
      {"Shift F1", scan::kF1, 0, kShift, 84},
      {"Shift F10", scan::kF10, 0, kShift, 93},
      {"Shift F11", scan::kF11, 0, kShift, 135},
      {"Shift F12", scan::kF12, 0, kShift, 136},
      {"Shift Tab", scan::kTab, 9, kShift, 15},
      {"Shift Tab without character", scan::kTab, 0, kShift, 15},
      {"Shift Up", scan::kUp, 0, kShift | kGrey, 72},
      {"Ctrl F1", scan::kF1, 0, kLCtrl, 94},
      {"right Ctrl F10", scan::kF10, 0, kRCtrl, 103},
      {"Ctrl F11", scan::kF11, 0, kLCtrl, 137},
      {"Ctrl F12", scan::kF12, 0, kLCtrl, 138},
      {"Ctrl Tab", scan::kTab, 0, kLCtrl, 148},
      {"Ctrl keypad slash", scan::kSlash, 0, kLCtrl | kGrey, 149},
      {"Ctrl keypad star", scan::kKeypadStar, 0, kLCtrl, 150},
      // The navigation block with Ctrl, by the PC BIOS's published codes.
      {"Ctrl Home", scan::kHome, 0, kLCtrl | kGrey, 0x77},
      {"Ctrl Up", scan::kUp, 0, kLCtrl | kGrey, 0x8D},
      {"Ctrl PgUp", scan::kPgUp, 0, kLCtrl | kGrey, 0x84},
      {"Ctrl Left", scan::kLeft, 0, kLCtrl | kGrey, 0x73},
      {"Ctrl keypad 5", scan::kKeypad5, 0, kLCtrl, 0x8F},
      {"Ctrl Right", scan::kRight, 0, kRCtrl | kGrey, 0x74},
      {"Ctrl End", scan::kEnd, 0, kLCtrl | kGrey, 0x75},
      {"Ctrl Down", scan::kDown, 0, kLCtrl | kGrey, 0x91},
      {"Ctrl PgDn", scan::kPgDn, 0, kLCtrl | kGrey, 0x76},
      {"Ctrl Ins", scan::kIns, 0, kLCtrl | kGrey, 0x92},
      {"Ctrl Del", scan::kDel, 0, kLCtrl | kGrey, 0x93},
      {"Ctrl Shift F1", scan::kF1, 0, kLCtrl | kShift, 94},
      {"Alt F1", scan::kF1, 0, kLAlt, 104},
      {"right Alt F10", scan::kF10, 0, kRAlt, 113},
      {"Alt F11", scan::kF11, 0, kLAlt, 139},
      {"Alt F12", scan::kF12, 0, kLAlt, 140},
      {"Alt 1", scan::kDigit1, '1', kLAlt, 120},
      {"Alt equals", scan::kEquals, '=', kLAlt, 131},
      {"Alt Enter", scan::kEnter, 13, kLAlt, 166},
      {"Alt keypad slash", scan::kSlash, '/', kLAlt | kGrey, 164},
      {"Alt Del", scan::kDel, 0, kLAlt | kGrey, 163},
      {"Alt q", 16, 'q', kLAlt, 16},
      {"Alt Ctrl F1", scan::kF1, 0, kLAlt | kLCtrl, 104},
      {"Alt Shift F2", scan::kF1 + 1, 0, kLAlt | kShift, 105},
  };
  for (const KeyCase& c : cases) {
    // Each case has its own rig, so events left over by a failed case cannot reach the next one.
    ConsoleRig rig;
    rig.console.Press(c.scanCode, c.character, c.keyState);
    // The leading 0 is what marks the next byte as a key code; F1's 59 alone would read as a
    // semicolon.
    EXPECT_EQ(rt::ReadKey(), 0) << c.name;
    EXPECT_EQ(rt::ReadKey(), c.code) << c.name;
  }
}

// Here the event's character decides, whatever the modifiers. Right Alt with left Ctrl on scan
// code 16 gives the backslash it types, whereas left Alt on the same key, in the test above, gives
// 0, 16. Ctrl A already arrives as character 1, and the CP852 byte 0xA0 passes through unchanged.
TEST(ReadKey, PlainKeysGiveTheirCharacter) {
  const KeyCase cases[] = {
      {"a", 30, 'a', 0, 'a'},
      {"A", 30, 'A', kShift, 'A'},
      {"Ctrl A", 30, 1, kLCtrl, 1},
      {"Ctrl Z", 44, 26, kRCtrl, 26},
      {"Enter", scan::kEnter, 13, 0, 13},
      {"Tab", scan::kTab, 9, 0, 9},
      {"Esc", scan::kEsc, 27, 0, 27},
      {"Backspace", scan::kBackspace, 8, 0, 8},
      {"slash", scan::kSlash, '/', 0, '/'},
      {"a acute", 40, 0xA0, 0, 0xA0},
      {"right Alt character", 16, '\\', kRAlt | kLCtrl, '\\'},
      {"keypad 5 with Num Lock", scan::kKeypad5, '5', kNumLock, '5'},
  };
  for (const KeyCase& c : cases) {
    ConsoleRig rig;
    rig.console.Press(c.scanCode, c.character, c.keyState);
    EXPECT_EQ(rt::ReadKey(), c.code) << c.name;
    // A second read that returned anything would mean the key was also treated as extended.
    EXPECT_THROW(rt::ReadKey(), std::logic_error) << c.name << ": something stayed pending";
  }
}

// The second half of an extended key is held by the layer, not by the console's queue, so the
// count of waiting events must stay the same while it is read.
TEST(ReadKey, PendingCodeIsHandedOutWithoutWaiting) {
  ConsoleRig rig;
  rig.console.Press(scan::kF1);
  rig.console.Press(30, 'a');
  EXPECT_EQ(rt::ReadKey(), 0);
  // Only F1's event has been taken; the 'a' is still queued.
  EXPECT_EQ(rig.console.PendingEvents(), 1u);
  EXPECT_EQ(rt::ReadKey(), 59);
  EXPECT_EQ(rig.console.PendingEvents(), 1u) << "the pending code took an event";
  EXPECT_EQ(rt::ReadKey(), 'a');
}

// A held key may arrive as one event with a repeat count. It still yields a single 'a', and the
// next read finds the queue empty.
TEST(ReadKey, OnePressOneKeyWhateverItsRepeatCount) {
  ConsoleRig rig;
  InputEvent held;
  held.keyDown = true;
  held.repeatCount = 5;
  held.scanCode = 30;
  held.character = 'a';
  rig.console.Push(held);
  EXPECT_EQ(rt::ReadKey(), 'a');
  EXPECT_THROW(rt::ReadKey(), std::logic_error);
}

// Events that end no key wait.
void ScriptEventsThatYieldNothing(MemoryConsole& console) {
  for (const std::uint8_t modifier : {scan::kLeftShift, scan::kRightShift, scan::kCtrl, scan::kAlt,
                                      scan::kCapsLock, scan::kNumLock, scan::kScrollLock}) {
    // A tap is a press and a release. For Alt this is also an Alt-number entry without digits,
    // whose release must deliver nothing.
    console.Tap(modifier, 0, modifier == scan::kAlt ? kLAlt : 0);
  }
  // Right Alt has the same scan code as left Alt and differs by its state flag and the enhanced
  // flag, so it needs its own press and release.
  console.Press(scan::kAlt, 0, kRAlt | kGrey);
  console.Release(scan::kAlt, 0, kGrey);
  // Releases carry the key's scan code and character too, so only the key-down flag keeps them
  // from counting as a second key.
  console.Release(30, 'a');
  console.Release(scan::kUp, 0, kGrey);
  for (const auto kind : {InputEvent::Kind::Mouse, InputEvent::Kind::Focus, InputEvent::Kind::Menu,
                          InputEvent::Kind::Size}) {
    InputEvent e;
    e.kind = kind;
    // These events are filled in like a press of 'a', leaving the kind as the only thing that can
    // rule them out.
    e.keyDown = true;
    e.scanCode = 30;
    e.character = 'a';
    console.Push(e);
  }
}

TEST(ReadKey, ModifiersReleasesAndOtherEventsEndNoWait) {
  ConsoleRig rig;
  ScriptEventsThatYieldNothing(rig.console);
  // One call has to work through the whole script and reach the empty queue, where the console
  // throws.
  EXPECT_THROW(rt::ReadKey(), std::logic_error) << "a key wait ended";

  // The same script followed by a real key shows that the ignored events are consumed and do not
  // block it: a single call gets past them all to the 'z'.
  ConsoleRig after;
  ScriptEventsThatYieldNothing(after.console);
  after.console.Press(44, 'z');
  EXPECT_EQ(rt::ReadKey(), 'z');
  EXPECT_EQ(after.console.PendingEvents(), 0u);
}

// While Alt is down, the keypad keys add decimal digits to a number, and releasing Alt delivers it
// modulo 256: 7894 is 30 * 256 + 214, so 214 comes out. The digit follows from the scan code, as
// Right counts as 6 with or without a character and with or without the enhanced flag. A number
// that comes to 0, such as 256, delivers nothing.
TEST(ReadKey, AltNumberEntryDeliversTheCodeWhenAltIsReleased) {
  struct DigitKey {
    std::uint8_t scanCode;
    std::uint8_t character;  // the keypad's digit under Num Lock, else 0
  };
  struct Entry {
    const char* name;
    std::uint32_t keyState;  // which Alt, plus the flags of the digit keys
    std::initializer_list<DigitKey> keys;
    int code;  // -1: nothing
  };
  const Entry entries[] = {
      {"keypad 6 5", kLAlt | kNumLock, {{scan::kRight, '6'}, {scan::kKeypad5, '5'}}, 65},
      {"grey Ins and Right, keypad 5, right Alt",
       kRAlt | kGrey,
       {{scan::kIns, 0}, {scan::kRight, 0}, {scan::kKeypad5, 0}},
       65},
      {"3 2 1 modulo 256", kLAlt, {{scan::kPgDn, 0}, {scan::kDown, 0}, {scan::kEnd, 0}}, 65},
      {"7 8 9 4",
       kLAlt,
       {{scan::kHome, 0}, {scan::kUp, 0}, {scan::kPgUp, 0}, {scan::kLeft, 0}},
       214},
      {"2 5 6 is 0: nothing",
       kLAlt,
       {{scan::kDown, 0}, {scan::kKeypad5, 0}, {scan::kRight, 0}},
       -1},
  };
  for (const Entry& e : entries) {
    ConsoleRig rig;
    // Alt's own press carries just the Alt bits; Num Lock and the enhanced flag belong to the
    // digit keys.
    rig.console.Press(scan::kAlt, 0, e.keyState & (kLAlt | kRAlt));
    for (const DigitKey& key : e.keys) rig.console.Tap(key.scanCode, key.character, e.keyState);
    // The state is already 0 here because Alt is up, so the release has to be known by its scan
    // code.
    rig.console.Release(scan::kAlt, 0, 0);
    if (e.code < 0) {
      // With nothing to deliver, ReadKey goes on past the release to the empty queue.
      EXPECT_THROW(rt::ReadKey(), std::logic_error) << e.name;
      continue;
    }
    EXPECT_EQ(rt::ReadKey(), e.code) << e.name;
    // The single read has taken the Alt press, every digit's press and release, and the final
    // release.
    EXPECT_EQ(rig.console.PendingEvents(), 0u) << e.name;
    // Another Alt release without digits would deliver the code again if the number had not been
    // cleared.
    rig.console.Release(scan::kAlt, 0, 0);
    EXPECT_THROW(rt::ReadKey(), std::logic_error) << e.name << ": the entry did not end";
  }
}

}  // namespace
}  // namespace test_support
