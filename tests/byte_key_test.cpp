// Which key a byte of typed text stands for, and what ReadKey makes of it:
// the one rule that every console applies where only the byte comes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/platform/byte_key.h"
#include "tests/support/console_rig.h"
#include "tests/support/key_event_text.h"

namespace {

using test_support::ConsoleRig;

// Turns the byte's key into a key-down event and renders that as one string, so a table row checks
// scan code, character and modifiers at once: 0x01 becomes "1E 01 LCtrl".
std::string KeyText(std::uint8_t byte) {
  const platform::ByteKey key = platform::KeyOfByte(byte);
  platform::InputEvent event;
  event.keyDown = true;
  event.scanCode = key.scanCode;
  event.character = key.character;
  event.controlKeyState = key.controlKeyState;
  return test_support::KeyEventText(event);
}

TEST(ByteKey, EachByteIsThePcKeyThatSendsIt) {
  const struct {
    const char* what;
    std::uint8_t byte;
    const char* key;                // scan code, character, state
    std::vector<std::uint8_t> read;  // what ReadKey returns for it
  } cases[] = {
      {"NUL is Ctrl-2, an extended key", 0x00, "03 00 LCtrl", {0, 3}},
      {"Ctrl-A", 0x01, "1E 01 LCtrl", {1}},
      {"BS is Backspace", 0x08, "0E 08", {8}},
      {"Tab", 0x09, "0F 09", {9}},
      {"LF is Ctrl-J", 0x0A, "24 0A LCtrl", {10}},
      {"CR is Enter", 0x0D, "1C 0D", {13}},
      {"Ctrl-S", 0x13, "1F 13 LCtrl", {19}},
      {"Ctrl-Z", 0x1A, "2C 1A LCtrl", {26}},
      {"Esc", 0x1B, "01 1B", {27}},
      {"Ctrl-backslash", 0x1C, "2B 1C LCtrl", {28}},
      {"Ctrl-]", 0x1D, "1B 1D LCtrl", {29}},
      {"Ctrl-6", 0x1E, "07 1E LCtrl", {30}},
      {"Ctrl-minus", 0x1F, "0C 1F LCtrl", {31}},
      {"space", ' ', "39 20", {32}},
      {"a shifted sign", '~', "29 7E Shift", {'~'}},
      {"a capital", 'Q', "10 51 Shift", {'Q'}},
      {"DEL is Backspace", 0x7F, "0E 08", {8}},
      {"a CP852 letter has no key of its own", 0x82, "00 82", {0x82}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeyText(c.byte), c.key) << c.what;
    ConsoleRig rig;
    // The count-and-character constructor keeps a NUL byte. A string made from a C string would be
    // empty for 0x00 and type nothing.
    rig.console.Type(std::string(1, static_cast<char>(c.byte)));
    std::vector<std::uint8_t> read;
    // An extended key takes two reads, 0 and then its code, so NUL is read twice and the other
    // bytes once.
    for (std::size_t i = 0; i < c.read.size(); ++i) read.push_back(rt::ReadKey());
    EXPECT_EQ(read, c.read) << c.what;
    // On an empty queue the rig's console throws instead of waiting, which turns a surplus byte
    // into a failure here and not into a hang.
    EXPECT_THROW(rt::ReadKey(), std::logic_error) << c.what << ": something stayed pending";
  }
}

// Ctrl with a key types the byte whose key is Ctrl with it, and no other.
TEST(ByteKey, CtrlWithAKeyTypesTheByteOfThatKey) {
  const struct {
    char key;
    std::uint8_t byte;
  } cases[] = {{'a', 1}, {'h', 8}, {'m', 13}, {'z', 26}, {'[', 27}, {'\\', 28},
               {']', 29}, {'6', 30}, {'-', 31}, {'2', 0},  {'1', 0},  {'/', 0}};
  // A result of 0 has two meanings: '2' really types byte 0, while '1' and '/' type no control
  // byte.
  for (const auto& c : cases) EXPECT_EQ(platform::ControlByteOf(c.key), c.byte) << c.key;
  // Starts at 1 because 0 is also the answer for keys without a control byte.
  for (int byte = 1; byte < 0x20; ++byte) {
    const platform::ByteKey key = platform::KeyOfByte(static_cast<std::uint8_t>(byte));
    // Backspace, Tab, Enter and Esc send their bytes without Ctrl, so the round trip does not
    // apply to them.
    if (!(key.controlKeyState & platform::kLeftCtrlPressed)) continue;
    for (int character = 0x21; character < 0x7F; ++character) {
      const platform::UsKey typing = platform::UsKeyOf(static_cast<std::uint8_t>(character));
      // Shifted characters share a scan code with the plain one and are passed over: for byte 1
      // the match is 'a', not 'A'.
      if (typing.scanCode == key.scanCode && !typing.shifted) {
        EXPECT_EQ(platform::ControlByteOf(static_cast<char32_t>(character)), byte) << byte;
      }
    }
  }
}

}  // namespace
