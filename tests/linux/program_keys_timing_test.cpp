// The whole program's keys and waits on a terminal that the test plays:
// the control bytes 28 ... 31 as keys, both Alt keys held under the kitty
// protocol, the right Ctrl as a Ctrl and the interrupt key for the whole
// process group, a key wait that sleeps, the page's pause that nothing
// ends early, and the way out's wait for a terminal that leaves its last
// query unanswered.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/support/linux/command.h"
#include "tests/support/linux/kitty_terminal.h"
#include "tests/support/linux/program_run.h"
#include "tests/support/linux/pty_session.h"
#include "tests/support/linux/vt_emulator.h"

namespace {

namespace kitty = test_support::kitty;
using test_support::kExample;
using test_support::ProgramOnTerminal;
using test_support::PtySession;
using test_support::VtEmulator;
using Clock = std::chrono::steady_clock;

using test_support::kResult;

using test_support::ExpectEndsWith;

// The row of the terminal after all the program wrote, trailing blanks dropped.
std::string ShownRow(PtySession& pty, int row) {
  VtEmulator screen(80, 25);
  screen.Feed(pty.Output());
  std::string shown = screen.RowText(row);
  shown.erase(shown.find_last_not_of(' ') + 1);
  return shown;
}

// The bytes 28 ... 31 are Ctrl with backslash, ], 6 and minus: plain keys,
// so the line input takes them as characters, shown as their PC glyphs; one
// of them ends a key wait.
TEST_F(ProgramOnTerminal, ControlBytes28To31AreKeysOfTheirOwn) {
  dir_.Write("adat.txt", kExample);
  PtySession pty;
  Start(pty);
  ASSERT_TRUE(pty.WaitForOutput("Adatfájl-név:"));
  pty.Type("\x1c\x1d\x1e\x1f");
  ASSERT_TRUE(pty.WaitForOutput("▼"));
  EXPECT_EQ(ShownRow(pty, 2), "Adatfájl-név:∟↔▲▼");
  pty.Type("\x1b");  // Esc clears the line, once its wait for a sequence has run out
  ASSERT_TRUE(test_support::WaitUntil([&] { return ShownRow(pty, 2) == "Adatfájl-név:"; }, 10000));
  pty.Type("adat.txt\r");
  ASSERT_TRUE(pty.WaitForOutput("4|  5"));
  pty.Type("\x1e");
  ASSERT_TRUE(pty.WaitForOutput("Kimeneti fájl neve:"));
  pty.Type("eredm.txt\r\x1f");
  ExpectEndsWith(pty, 0);
  EXPECT_EQ(dir_.Read("eredm.txt"), kResult);
}

// Under the kitty protocol a key pressed while both Alt keys are held counts
// as pressed with the left one: an Alt key, which a line input leaves out.
// With the right Alt alone it is the character (AltGr).
TEST_F(ProgramOnTerminal, BothAltKeysHeldCountAsTheLeftOne) {
  dir_.Write("adat.txt", kExample);
  const struct {
    const char* held;
    std::string press, release;
    const char* typedAfter;  // the name is adat.txt only where the key gave nothing
  } kCases[] = {
      {"both", "\x1b[57443;3u\x1b[57449;3u", "\x1b[57449;3:3u\x1b[57443;1:3u", "adat.txt"},
      {"right", "\x1b[57449;3u", "\x1b[57449;1:3u", "dat.txt"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.held);
    PtySession pty;
    Start(pty);
    ASSERT_TRUE(pty.WaitForOutput(kitty::kProbe));
    pty.Type(kitty::kProbeAnswer);
    ASSERT_TRUE(pty.WaitForOutput(kitty::kPush));
    ASSERT_TRUE(pty.WaitForOutput("Adatfájl-név:"));
    pty.Type(c.press + "\x1b[97;3u\x1b[97;3:3u" + c.release);  // a, with Alt
    pty.Type(kitty::Typed(c.typedAfter) + kitty::Typed("\r"));
    ASSERT_TRUE(pty.WaitForOutput("4|  5")) << ShownRow(pty, 2);
    EXPECT_EQ(ShownRow(pty, 2), "Adatfájl-név:adat.txt");
    pty.Signal(SIGTERM);
    pty.WaitForExit();
  }
}

// Under the kitty protocol the right Ctrl makes control bytes as the left
// one does, and the interrupt key raises SIGINT in the whole foreground
// group as the kernel would: a shell that started the program ends by it
// too instead of going on.
TEST_F(ProgramOnTerminal, RightCtrlCInterruptsTheWholeGroup) {
  PtySession pty;
  pty.Start({"/bin/sh", "-c", "cd '" + dir_.path() + "' && '" + test_support::kProgram +
                                  "'; echo went on; sleep 5"});
  ASSERT_TRUE(pty.WaitForOutput(kitty::kProbe));
  pty.Type(kitty::kProbeAnswer);
  ASSERT_TRUE(pty.WaitForOutput(kitty::kPush));
  ASSERT_TRUE(pty.WaitForOutput("Adatfájl-név:"));
  pty.Type("\x1b[57448;5u\x1b[99;5u");  // right Ctrl held, c
  const int status = pty.WaitForExit();
  ASSERT_TRUE(WIFSIGNALED(status)) << status << pty.Output().substr(pty.Output().size() - 40);
  EXPECT_EQ(WTERMSIG(status), SIGINT);
}

// A key wait sleeps in the kernel: the program waiting at the prompt uses
// next to no processor time.
TEST_F(ProgramOnTerminal, AKeyWaitUsesNoProcessorTime) {
  PtySession pty;
  Start(pty);
  ASSERT_TRUE(pty.WaitForOutput(kitty::kAttributesQuery));
  pty.Type(kitty::kAttributesAnswer);
  ASSERT_TRUE(pty.WaitForOutput("Adatfájl-név:"));
  test_support::SleepMs(1500);  // the user thinks
  pty.Signal(SIGTERM);
  ASSERT_NE(pty.WaitForExit(), -1);
  EXPECT_LT(pty.CpuMs(), 200.0);
}

// The page's pause (100 ms before the reading page) lasts its time whatever
// comes meanwhile: the probe's answer, keys typed ahead, a size change, a
// continue. Measured from before the start, so only a lower bound is checked.
TEST_F(ProgramOnTerminal, PauseNeverEndsEarly) {
  dir_.Write("adat.txt", kExample);
  PtySession pty;
  const Clock::time_point started = Clock::now();
  Start(pty);
  ASSERT_TRUE(pty.WaitForOutput("\x1b[c"));
  pty.Type("\x1b[?62;22c");
  pty.Signal(SIGWINCH);
  pty.Type("ad");
  pty.Signal(SIGCONT);
  pty.Type("at.txt\r");
  ASSERT_TRUE(pty.WaitForOutput("Adatfájl-név:"));
  EXPECT_GE(Clock::now() - started, std::chrono::milliseconds(100));
  ASSERT_TRUE(pty.WaitForOutput("4|  5"));
  EndTheExample(pty);
}

// At the end under the kitty protocol the program asks the terminal once
// more and drops what comes before the answer; a terminal that answered at
// the start but not now is not waited for beyond a bound; an answer that
// comes in two parts is awaited whole, so that none of it is left for the
// shell to read as typed.
TEST_F(ProgramOnTerminal, EndsWaitForTheLastAnswerIsBoundedAndTakesItWhole) {
  const struct {
    const char* what;
    std::string head, tail;  // the answer, its tail 15 ms after its head
  } kCases[] = {
      {"unanswered", "", ""},
      {"answered in two parts", "\x1b[?62;22", "c"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    dir_.Write("adat.txt", kExample);
    PtySession pty;
    Start(pty);
    ASSERT_TRUE(pty.WaitForOutput(kitty::kProbe));
    pty.Type(kitty::kProbeAnswer);
    ASSERT_TRUE(pty.WaitForOutput(kitty::kPush));
    pty.Type(kitty::Typed("adat.txt\r"));
    ASSERT_TRUE(pty.WaitForOutput("4|  5"));
    pty.Type(kitty::Typed("xeredm.txt\r"));
    ASSERT_TRUE(pty.WaitForOutput("Maximális érték:7"));
    const std::size_t end = pty.Output().size();
    pty.Type(kitty::Typed("y"));
    ASSERT_TRUE(pty.WaitForOutput(kitty::kAttributesQuery, end));
    if (!c.head.empty()) {
      pty.Type(c.head);
      test_support::SleepMs(15);
      pty.Type(c.tail);
    }
    ExpectEndsWith(pty, 0);  // within WaitForExit's 10 s
    EXPECT_EQ(pty.Modes(), pty.ModesAsFound());
    EXPECT_EQ(kitty::FlagsOn(pty.Output()), 0);
    EXPECT_EQ(pty.PendingInput(), 0);
  }
}

}  // namespace
