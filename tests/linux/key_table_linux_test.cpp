// The key table (tests/support/key_table.h) on the Linux side: each stroke as
// the bytes a terminal sends for it (xterm's sequences, the kitty keyboard
// protocol where only it reports a key: lone modifiers, releases, the
// keypad with Alt), through the terminal's key decoder into the console
// layer. The Windows console gives the same results for the same strokes
// (tests/windows/programs/key_table.cpp).
#include <gtest/gtest.h>

#include <string>

#include "runtime/platform/linux/terminal/key_decoder.h"
#include "tests/support/console_rig.h"
#include "tests/support/key_table.h"

namespace {

using platform::terminal::DecodedInput;
using platform::terminal::KeyDecoder;
using test_support::keys::Key;
using test_support::keys::Stroke;

// Kitty's key codes of the lone keys and the keypad digits.
std::string KittyPressRelease(int code, int pressedModifiers) {
  return "\x1b[" + std::to_string(code) + ";" + std::to_string(pressedModifiers) + "u\x1b[" +
         std::to_string(code) + ";1:3u";
}

// Alt held (modifier 2), Num Lock on (128): the keypad's digits with their text.
std::string KittyAltNumber(const char* digits) {
  std::string bytes = "\x1b[57443;3u";
  for (const char* d = digits; *d != '\0'; ++d) {
    const std::string key = std::to_string(57399 + (*d - '0'));
    const std::string text = std::to_string(int{*d});
    bytes += "\x1b[" + key + ";131;" + text + "u\x1b[" + key + ";131:3;" + text + "u";
  }
  return bytes + "\x1b[57443;129:3u";
}

std::string TerminalBytes(const Stroke& s) {
  switch (s.key) {
    case Key::Character: return std::string(1, s.character);
    case Key::Enter: return "\r";
    case Key::Home: return "\x1b[H";
    case Key::End: return "\x1b[F";
    case Key::Left: return "\x1b[D";
    case Key::Right: return "\x1b[C";
    case Key::Up: return "\x1b[A";
    case Key::Backspace: return "\x7f";
    case Key::Esc: return "\x1b";
    case Key::CtrlS: return "\x13";
    case Key::CtrlY: return "\x19";
    case Key::KeypadEnter: return "\x1bOM";
    case Key::KeypadSlash: return "\x1bOo";
    case Key::F1: return "\x1bOP";
    case Key::F10: return "\x1b[21~";
    case Key::F11: return "\x1b[23~";
    case Key::F12: return "\x1b[24~";
    case Key::ShiftF1: return "\x1b[1;2P";
    case Key::CtrlF10: return "\x1b[21;5~";
    case Key::AltF1: return "\x1b[1;3P";
    case Key::CtrlLeft: return "\x1b[1;5D";
    case Key::Alt1: return "\x1b" "1";
    case Key::ShiftTab: return "\x1b[Z";
    case Key::Shift: return KittyPressRelease(57441, 2);
    case Key::Ctrl: return KittyPressRelease(57442, 5);
    case Key::Alt: return KittyPressRelease(57443, 3);
    case Key::CapsLock: return KittyPressRelease(57358, 65);
    case Key::NumLock: return KittyPressRelease(57360, 129);
    case Key::ScrollLock: return KittyPressRelease(57359, 1);
    case Key::ReleaseOnly: return "\x1b[97;1:3u";
    case Key::AltNumber: return KittyAltNumber(s.digits);
  }
  return {};
}

// Each stroke's bytes arrive on their own, so that a lone ESC is Esc.
void Send(KeyDecoder& decoder, platform::MemoryConsole& console, const Stroke& stroke) {
  const std::string bytes = TerminalBytes(stroke);
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::size_t offset = 0;
  while (offset < bytes.size()) {
    const DecodedInput input = decoder.Decode(data + offset, bytes.size() - offset, true);
    if (input.kind == DecodedInput::Kind::Key) console.Push(input.event);
    offset += input.length > 0 ? input.length : 1;
  }
}

void SendAll(test_support::ConsoleRig& rig, const std::vector<Stroke>& strokes) {
  KeyDecoder decoder;
  for (const Stroke& stroke : strokes) Send(decoder, rig.console, stroke);
  Send(decoder, rig.console, test_support::keys::Char(test_support::keys::kSentinel));
}

TEST(KeyTable, KeyWaitOnTheTerminal) {
  for (const auto& c : test_support::keys::KeyWaitCases()) {
    test_support::ConsoleRig rig;
    SendAll(rig, c.strokes);
    std::vector<std::uint8_t> codes;
    for (std::size_t i = 0; i < c.codes.size(); ++i) codes.push_back(rt::ReadKey());
    EXPECT_EQ(codes, c.codes) << c.name;
    EXPECT_EQ(rt::ReadKey(), test_support::keys::kSentinel) << c.name << ": a key too many";
  }
}

TEST(KeyTable, LineInputOnTheTerminal) {
  for (const auto& c : test_support::keys::LineCases()) {
    test_support::ConsoleRig rig;
    SendAll(rig, c.strokes);
    EXPECT_EQ(rig.ReadLine(), c.line) << c.name;
    EXPECT_EQ(rt::ReadKey(), test_support::keys::kSentinel) << c.name << ": a key too many";
  }
}

}  // namespace
