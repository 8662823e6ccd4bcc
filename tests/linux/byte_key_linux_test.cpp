// The consoles of a terminal's legacy bytes and of standard input without a
// terminal take every byte for the key that KeyOfByte names (the memory
// console's Type is checked with the rule itself, tests/byte_key_test.cpp).
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "runtime/platform/byte_key.h"
#include "runtime/platform/cp852.h"
#include "runtime/platform/linux/terminal/key_decoder.h"
#include "runtime/platform/linux/terminal/line_mode_console.h"
#include "tests/support/key_event_text.h"

namespace {

using platform::InputEvent;
using test_support::KeyEventText;

std::string RuleText(std::uint8_t byte) {
  const platform::ByteKey key = platform::KeyOfByte(byte);
  InputEvent event;
  event.keyDown = true;
  event.scanCode = key.scanCode;
  event.character = key.character;
  event.controlKeyState = key.controlKeyState;
  return KeyEventText(event);
}

// A byte as a terminal or a UTF-8 input sends it: its CP852 character.
std::string Typed(int byte) {
  const platform::Utf8Bytes utf8 = platform::Cp852ToUtf8(static_cast<std::uint8_t>(byte));
  return std::string(utf8.bytes, utf8.length);
}

TEST(ByteKeyLinux, KeyDecoderTakesEachByteByTheRule) {
  for (int byte = 0; byte < 256; ++byte) {
    platform::terminal::KeyDecoder decoder;
    const std::string bytes = Typed(byte);
    const auto decoded = decoder.Decode(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                        bytes.size(), true);
    ASSERT_EQ(decoded.kind, platform::terminal::DecodedInput::Kind::Key) << byte;
    EXPECT_EQ(KeyEventText(decoded.event), RuleText(static_cast<std::uint8_t>(byte))) << byte;
  }
}

// Without a terminal LF and CR end a line: Enter. Every other byte is its key.
TEST(ByteKeyLinux, LineModeTakesEachByteByTheRule) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  std::string input;
  for (int byte = 0; byte < 256; ++byte) {
    if (byte != '\n' && byte != '\r') input += Typed(byte);
  }
  ASSERT_EQ(write(pipeFds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  close(pipeFds[1]);
  const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
  {
    platform::terminal::LineModeConsole console(pipeFds[0], nowhere);
    for (int byte = 0; byte < 256; ++byte) {
      if (byte == '\n' || byte == '\r') continue;
      InputEvent event;
      ASSERT_TRUE(console.TakeEvent(event)) << byte;
      EXPECT_EQ(KeyEventText(event), RuleText(static_cast<std::uint8_t>(byte))) << byte;
    }
  }
  close(pipeFds[0]);
  close(nowhere);
}

}  // namespace
