// The key reader's timing on clocks the test moves: on a legacy terminal a
// lone ESC waits for the rest of a sequence only so long, counted from its
// arrival and not over a stop, and longer while a reply of ours is due; a
// start left waiting is decided before more bytes come in. Under the kitty
// protocol an ESC always begins a sequence, and like a UTF-8 character
// split anywhere it waits for its rest, dropped only when left unfinished
// for long. Once the input has ended every key is Enter.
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
using platform::terminal::KeyTiming;

constexpr int kEscWait = KeyReader::kEscapeWaitMs;
constexpr int kLongWait = KeyReader::kUnfinishedWaitMs;

std::int64_t clockMs = 1000;
std::int64_t continuedMs = 0;
bool kittyOn = false;
std::int64_t replyDueUntilMs = 0;

class KeyReaderTiming : public testing::Test {
 protected:
  void SetUp() override {
    clockMs = 1000;
    continuedMs = 0;
    kittyOn = false;
    replyDueUntilMs = 0;
  }

  void Arrive(const std::string& bytes) {
    std::memcpy(reader_.Space(), bytes.data(), bytes.size());
    reader_.Arrived(bytes.size());
  }
  // The keys decoded so far as their scan codes, the character for a key
  // without one; replies are counted apart.
  std::vector<int> Keys() {
    reader_.Decode([&](const DecodedInput& input) {
      if (input.kind != DecodedInput::Kind::Key) ++replies_;
      return true;
    });
    std::vector<int> keys;
    InputEvent event;
    while (reader_.HasEvents() && reader_.TakeEvent(event)) {
      keys.push_back(event.scanCode != 0 ? event.scanCode : event.character);
    }
    return keys;
  }

  KeyReader reader_{KeyTiming{[] { return clockMs; }, [] { return continuedMs; },
                              [] { return kittyOn; }, [] { return replyDueUntilMs; }}};
  int replies_ = 0;
};

TEST_F(KeyReaderTiming, ALoneEscapeIsEscOnceItsWaitHasRunOut) {
  Arrive("\x1b");
  EXPECT_EQ(reader_.WaitLimitMs(), kEscWait);
  clockMs += kEscWait - 1;
  EXPECT_EQ(reader_.WaitLimitMs(), 1);
  EXPECT_TRUE(Keys().empty());
  EXPECT_FALSE(reader_.WaitedOut());
  clockMs += 1;
  EXPECT_EQ(reader_.WaitLimitMs(), 0);
  EXPECT_TRUE(reader_.WaitedOut());
  EXPECT_EQ(Keys(), std::vector<int>{platform::scan::kEsc});
  EXPECT_EQ(reader_.WaitLimitMs(), -1);
}

// The wait counts from the ESC's arrival, not from the last byte: a rest
// within it makes one key. Once a byte follows the ESC it is the start of
// a sequence (ESC [), which waits the long wait from the ESC's arrival and
// is then dropped; what comes later is a key of its own.
TEST_F(KeyReaderTiming, TheWaitCountsFromTheEscapesArrival) {
  Arrive("\x1b");
  clockMs += kEscWait / 2;
  Arrive("[");
  EXPECT_EQ(reader_.WaitLimitMs(), kLongWait - kEscWait / 2);
  clockMs += kEscWait / 2 - 1;
  Arrive("A");
  EXPECT_EQ(Keys(), std::vector<int>{platform::scan::kUp});

  Arrive("\x1b");
  clockMs += kEscWait / 2;
  Arrive("[");
  clockMs += kEscWait / 2;
  EXPECT_FALSE(reader_.WaitedOut());
  EXPECT_TRUE(Keys().empty());
  clockMs += kLongWait;
  ASSERT_TRUE(reader_.WaitedOut());
  EXPECT_TRUE(Keys().empty()) << "dropped, not typed";
  Arrive("A");
  EXPECT_EQ(Keys(), std::vector<int>{0x1E});
}

// A start whose wait ran out before more came is decided as it stands:
// ESC then a later 'a' is Esc and a, not Alt+a.
TEST_F(KeyReaderTiming, AStartLeftWaitingIsDecidedBeforeMoreComes) {
  Arrive("\x1b");
  clockMs += kEscWait;
  ASSERT_TRUE(reader_.WaitedOut());
  EXPECT_EQ(Keys(), std::vector<int>{platform::scan::kEsc});
  Arrive("a");
  EXPECT_EQ(Keys(), std::vector<int>{0x1E});
}

// Time spent stopped is no gap: the wait starts anew at the continue.
TEST_F(KeyReaderTiming, TimeSpentStoppedDoesNotCount) {
  Arrive("\x1b");
  clockMs += 5000;
  continuedMs = clockMs;
  clockMs += kEscWait - 1;
  EXPECT_FALSE(reader_.WaitedOut());
  Arrive("[D");
  EXPECT_EQ(Keys(), std::vector<int>{platform::scan::kLeft});
}

// While the answer to a query or the cursor report is due, a lone ESC may
// be its start: it waits as long, and the reply is recognised however late
// its rest comes; after the deadline an ESC is the Esc key again.
TEST_F(KeyReaderTiming, AnEscapeWaitsAsLongAsAReplyIsDue) {
  replyDueUntilMs = clockMs + 100;
  Arrive("\x1b");
  EXPECT_EQ(reader_.WaitLimitMs(), 100);
  clockMs += 99;
  EXPECT_TRUE(Keys().empty());
  Arrive("[?62;22c");
  EXPECT_TRUE(Keys().empty());
  EXPECT_EQ(replies_, 1);

  reader_.Decoder().ExpectCursorReport(clockMs + 200);
  Arrive("\x1b");
  clockMs += 150;
  EXPECT_TRUE(Keys().empty());
  Arrive("[5;7R");
  EXPECT_TRUE(Keys().empty());
  EXPECT_EQ(replies_, 2);
  EXPECT_FALSE(reader_.Decoder().CursorReportDue());

  Arrive("\x1b");
  clockMs += kEscWait;
  EXPECT_EQ(Keys(), std::vector<int>{platform::scan::kEsc});
}

// Under the kitty protocol an ESC is never the Esc key, and on a legacy
// terminal only a lone one is: a press split anywhere (but after a legacy
// ESC alone) is one key, and a sequence left unfinished for long is dropped
// (nothing typed), the bytes after it kept. A UTF-8 character waits for
// its continuation bytes on any terminal in the same way.
TEST_F(KeyReaderTiming, SplitSequencesAndCharactersWaitForTheirRest) {
  const struct {
    const char* what;
    bool kitty;
    std::string head, tail;
    std::vector<int> keys;
  } kCases[] = {
      {"kitty press split after its ESC", true, "\x1b", "[120;;120u", {0x2D}},
      {"kitty press split inside", true, "\x1b[97;", ";97u", {0x1E}},
      {"UTF-8 é split, legacy", false, "\xc3", "\xa9", {0x82}},
      {"legacy Left split after its ESC [", false, "\x1b[", "D", {0x4B}},
      {"legacy Delete split inside", false, "\x1b[3", "~", {0x53}},
      {"UTF-8 é split, kitty", true, "\xc3", "\xa9", {0x82}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    kittyOn = c.kitty;
    Arrive(c.head);
    clockMs += kLongWait - 1;
    EXPECT_FALSE(reader_.WaitedOut());
    EXPECT_TRUE(Keys().empty());
    Arrive(c.tail);
    EXPECT_EQ(Keys(), c.keys);

    Arrive(c.head);
    clockMs += kLongWait;
    EXPECT_TRUE(reader_.WaitedOut());
    EXPECT_TRUE(Keys().empty()) << "dropped, not typed";
    Arrive("a");
    EXPECT_EQ(Keys(), std::vector<int>{0x1E});
  }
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
