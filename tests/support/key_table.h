// The keys a user presses, and what the console layer makes of them, as one
// table for both platforms: each platform's test turns a stroke into what its
// console sends for it (the bytes a terminal sends on Linux, the input
// records of the Windows console) and checks that the console layer gives
// the same result. A stroke is a whole key with its modifiers, pressed and
// released.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_support::keys {

enum class Key {
  Character,  // a plain character key; `character` is a lower-case letter
  Enter,
  Home,
  End,
  Left,
  Right,
  Up,
  Backspace,
  Esc,
  CtrlS,
  CtrlY,
  KeypadEnter,
  KeypadSlash,
  F1,
  F10,
  F11,
  F12,
  ShiftF1,
  CtrlF10,
  AltF1,
  CtrlLeft,
  Alt1,
  ShiftTab,
  // A modifier key pressed and released alone.
  Shift,
  Ctrl,
  Alt,
  CapsLock,
  NumLock,
  ScrollLock,
  // The release of a character key whose press came before the wait.
  ReleaseOnly,
  // Left Alt held, `digits` typed on the keypad (Num Lock on), Alt released;
  // the console puts `altRelease` (UTF-16, 0 for none) on the release of Alt.
  AltNumber,
};

struct Stroke {
  Key key;
  char character = 0;
  const char* digits = "";
  char16_t altRelease = 0;
};

inline Stroke Press(Key key) { return {key}; }
inline Stroke Char(char c) { return {Key::Character, c}; }
inline Stroke AltNumber(const char* digits, char16_t release) {
  return {Key::AltNumber, 0, digits, release};
}

// After each case's strokes a "z" is typed: the key wait must deliver it next,
// so nothing that the strokes left over goes unnoticed.
constexpr char kSentinel = 'z';

// Strokes at a key wait and the bytes ReadKey returns for them.
struct KeyWaitCase {
  const char* name;
  std::vector<Stroke> strokes;
  std::vector<std::uint8_t> codes;
};

inline std::vector<KeyWaitCase> KeyWaitCases() {
  using K = Key;
  return {
      {"F1", {Press(K::F1)}, {0, 59}},
      {"Up", {Press(K::Up)}, {0, 72}},
      {"End", {Press(K::End)}, {0, 79}},
      {"Home", {Press(K::Home)}, {0, 71}},
      {"Left", {Press(K::Left)}, {0, 75}},
      {"Right", {Press(K::Right)}, {0, 77}},
      {"F10", {Press(K::F10)}, {0, 68}},
      {"Shift F1", {Press(K::ShiftF1)}, {0, 84}},
      {"Ctrl F10", {Press(K::CtrlF10)}, {0, 103}},
      {"Alt F1", {Press(K::AltF1)}, {0, 104}},
      {"Ctrl Left", {Press(K::CtrlLeft)}, {0, 115}},
      {"Alt 1", {Press(K::Alt1)}, {0, 120}},
      {"F11", {Press(K::F11)}, {0, 133}},
      {"F12", {Press(K::F12)}, {0, 134}},
      {"Shift Tab", {Press(K::ShiftTab)}, {0, 15}},
      {"keypad Enter", {Press(K::KeypadEnter)}, {0, 28}},
      {"keypad slash", {Press(K::KeypadSlash)}, {0, 53}},
      {"Enter", {Press(K::Enter)}, {13}},
      {"Backspace", {Press(K::Backspace)}, {8}},
      {"Esc", {Press(K::Esc)}, {27}},
      {"Ctrl S", {Press(K::CtrlS)}, {19}},
      {"Ctrl Y", {Press(K::CtrlY)}, {25}},
      {"a letter", {Char('a')}, {'a'}},
      {"lone modifiers and a release end no wait",
       {Press(K::Shift), Press(K::Ctrl), Press(K::Alt), Press(K::CapsLock), Press(K::NumLock),
        Press(K::ScrollLock), Press(K::ReleaseOnly)},
       {}},
      {"Alt 6 5, release with A", {AltNumber("65", u'A')}, {65}},
      {"Alt 1 5 5, code page 437 release with U+00A2", {AltNumber("155", u'\u00a2')}, {155}},
      {"Alt 1 5 5, code page 852 release with U+0165", {AltNumber("155", u'\u0165')}, {155}},
      {"Alt 1 5 5, release without character", {AltNumber("155", 0)}, {155}},
      {"Alt 1 5 4, release with U+00DC on both", {AltNumber("154", u'\u00dc')}, {154}},
      {"Alt 1 6 5, code page 437 release with U+00D1", {AltNumber("165", u'\u00d1')}, {165}},
      {"Alt 1 6 5, code page 852 release with U+0105", {AltNumber("165", u'\u0105')}, {165}},
      {"Alt 2 5 6 is code 0: nothing", {AltNumber("256", 0)}, {}},
  };
}

// Strokes typed into a line input and the line it hands the reader.
struct LineCase {
  const char* name;
  std::vector<Stroke> strokes;
  std::string line;
};

inline std::vector<Stroke> Typed(const std::string& text) {
  std::vector<Stroke> strokes;
  for (char c : text) strokes.push_back(Char(c));
  return strokes;
}

inline std::vector<Stroke> Then(std::vector<Stroke> strokes, std::initializer_list<Stroke> more) {
  strokes.insert(strokes.end(), more);
  return strokes;
}

inline std::vector<LineCase> LineCases() {
  using K = Key;
  const Stroke enter = Press(K::Enter);
  return {
      {"Enter on an empty line", {enter}, "\r\n"},
      {"Left Left, then typing replaces",
       Then(Typed("abc"), {Press(K::Left), Press(K::Left), Char('x'), enter}), "axc\r\n"},
      {"Backspace after Left does nothing",
       Then(Typed("abc"), {Press(K::Left), Press(K::Backspace), enter}), "abc\r\n"},
      {"Backspace at the end", Then(Typed("abc"), {Press(K::Backspace), enter}), "ab\r\n"},
      {"Ctrl S deletes like Backspace", Then(Typed("abc"), {Press(K::CtrlS), enter}), "ab\r\n"},
      {"Esc erases the line from anywhere",
       Then(Typed("ab"), {Press(K::Left), Press(K::Esc), Char('c'), enter}), "c\r\n"},
      {"Ctrl Y erases the line", Then(Typed("ab"), {Press(K::CtrlY), Char('c'), enter}), "c\r\n"},
      {"Home", Then(Typed("abc"), {Press(K::Home), Char('x'), enter}), "xbc\r\n"},
      {"Home, Right", Then(Typed("abc"), {Press(K::Home), Press(K::Right), Char('x'), enter}),
       "axc\r\n"},
      {"Home, End", Then(Typed("abc"), {Press(K::Home), Press(K::End), Char('x'), enter}),
       "abcx\r\n"},
      {"keypad Enter ends the line", Then(Typed("ab"), {Press(K::KeypadEnter)}), "ab\r\n"},
      {"keypad slash types a slash", Then(Typed("a"), {Press(K::KeypadSlash), enter}), "a/\r\n"},
      {"other extended keys do nothing",
       Then(Typed("a"), {Press(K::F1), Press(K::Up), Press(K::ShiftTab), Press(K::F12), enter}),
       "a\r\n"},
      {"the 255th character is not taken", Then(Typed(std::string(254, 'a') + "b"), {enter}),
       std::string(254, 'a') + "\r\n"},
  };
}

}  // namespace test_support::keys
