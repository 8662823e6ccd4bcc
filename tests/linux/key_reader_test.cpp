// The key reader's timing on a clock the test moves: a lone ESC waits for
// the rest of a sequence only so long, the wait limit counts down from the
// last arrival, a start left waiting is decided before more bytes come in,
// and once the input has ended every key is Enter.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/platform/linux/terminal/key_reader.h"
#include "runtime/platform/scan_codes.h"

namespace {

using platform::InputEvent;
using platform::terminal::DecodedInput;
using platform::terminal::KeyReader;

std::int64_t clockMs = 1000;
std::int64_t TestClock() { return clockMs; }

class KeyReaderTiming : public testing::Test {
 protected:
  void SetUp() override { clockMs = 1000; }

  void Arrive(const std::string& bytes) {
    std::memcpy(reader_.Space(), bytes.data(), bytes.size());
    reader_.Arrived(bytes.size());
  }
  // The scan codes of the keys decoded so far; replies are counted apart.
  std::vector<int> Keys() {
    reader_.Decode([&](const DecodedInput& input) {
      if (input.kind != DecodedInput::Kind::Key) ++replies_;
      return true;
    });
    std::vector<int> keys;
    InputEvent event;
    while (reader_.HasEvents() && reader_.TakeEvent(event)) keys.push_back(event.scanCode);
    return keys;
  }

  KeyReader reader_{TestClock};
  int replies_ = 0;
};

TEST_F(KeyReaderTiming, ALoneEscapeIsEscOnceItsWaitHasRunOut) {
  Arrive("\x1b");
  EXPECT_EQ(reader_.WaitLimitMs(), KeyReader::kEscapeWaitMs);
  clockMs += KeyReader::kEscapeWaitMs - 1;
  EXPECT_EQ(reader_.WaitLimitMs(), 1);
  EXPECT_TRUE(Keys().empty());
  EXPECT_FALSE(reader_.WaitedOut());
  clockMs += 1;
  EXPECT_EQ(reader_.WaitLimitMs(), 0);
  EXPECT_TRUE(reader_.WaitedOut());
  EXPECT_EQ(Keys(), std::vector<int>{platform::scan::kEsc});
  EXPECT_EQ(reader_.WaitLimitMs(), -1);
}

// The rest of a sequence within the wait makes it one key; each arrival
// starts the wait anew.
TEST_F(KeyReaderTiming, TheRestOfASequenceWithinTheWaitIsOneKey) {
  Arrive("\x1b");
  clockMs += KeyReader::kEscapeWaitMs - 1;
  Arrive("[");
  EXPECT_EQ(reader_.WaitLimitMs(), KeyReader::kEscapeWaitMs);
  clockMs += KeyReader::kEscapeWaitMs - 1;
  Arrive("A");
  EXPECT_EQ(Keys(), std::vector<int>{platform::scan::kUp});
}

// A start whose wait ran out before more came is decided as it stands:
// ESC then a later 'a' is Esc and a, not Alt+a.
TEST_F(KeyReaderTiming, AStartLeftWaitingIsDecidedBeforeMoreComes) {
  Arrive("\x1b");
  clockMs += KeyReader::kEscapeWaitMs;
  ASSERT_TRUE(reader_.WaitedOut());
  EXPECT_EQ(Keys(), std::vector<int>{platform::scan::kEsc});
  Arrive("a");
  const std::vector<int> keys = Keys();
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_NE(keys[0], platform::scan::kEsc);
}

TEST_F(KeyReaderTiming, OnceTheInputHasEndedEveryKeyIsEnter) {
  Arrive("\x1b[");
  reader_.End();
  InputEvent event;
  EXPECT_EQ(Keys().size(), 1u);  // Alt+[ decided at once: nothing more comes
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(reader_.TakeEvent(event));
    EXPECT_TRUE(event.keyDown);
    EXPECT_EQ(event.character, 13);
  }
}

}  // namespace
