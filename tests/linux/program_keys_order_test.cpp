// Keys as they were typed, whatever the timing, on the whole program and a
// terminal the test plays: typed bytes that a stop from outside finds
// unread come before what is typed during the stop (key mode, the data
// line mode, a pasted run cut anywhere); a sequence or character whose
// bytes arrive apart (a slow link) is one key, also when the process is
// stopped between them; a lone Esc on a legacy terminal is decided before
// bytes that came after its wait. The program runs as a foreground job
// whose group a stop really stops, and no shell takes the terminal.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/linux/command.h"
#include "tests/support/linux/kitty_terminal.h"
#include "tests/support/linux/program_run.h"
#include "tests/support/linux/pty_session.h"
#include "tests/support/linux/tty_state.h"
#include "tests/support/linux/vt_emulator.h"

namespace {

namespace kitty = test_support::kitty;
using test_support::Canonical;
using test_support::ExpectEndsWith;
using test_support::kExample;
using test_support::kProgram;
using test_support::kPrompt;
using test_support::kResult;
using test_support::PtySession;
using test_support::RunCommand;
using test_support::Stopped;
using test_support::WaitUntil;

const std::string kForegroundJob = std::string(TEST_PROGRAMS_DIR) + "/foreground_job";
const std::string kReadingPageEnd = "  3.:   4|  5";

// How far apart the bytes of a split sequence come (a slow link).
constexpr int kSplitMs = 60;
using test_support::SleepMs;

class KeysInOrder : public test_support::ProgramOnTerminal {
 protected:
  // The program as a foreground job; its process id.
  pid_t StartJob(PtySession& pty) const {
    pty.Start({"/bin/sh", "-c",
               "cd '" + dir_.path() + "' && exec '" + kForegroundJob + "' '" + kProgram + "'"});
    std::string pid;
    WaitUntil([&] {
      pid = RunCommand({"pgrep", "-P", std::to_string(pty.Pid()), "-x", "Porlanka_V2"}).output;
      return !pid.empty();
    }, 10000);
    return pid.empty() ? -1 : std::stoi(pid);
  }
  // The program as a foreground job, Enter typed at its first prompt: the
  // data is read from the terminal in its own line mode. Its process id.
  pid_t StartAtTheEmptyDataName(PtySession& pty) const {
    const pid_t program = StartJob(pty);
    if (program <= 0 || !pty.WaitForOutput(kPrompt)) return -1;
    pty.Type("\r");
    return WaitUntil([&] { return Canonical(pty.Modes()); }, 10000) ? program : -1;
  }
  // Types `before`, stops the program at once by `signal`, types `during`
  // while it is stopped (the terminal has queued it), and continues it.
  static void TypeAcrossAStop(PtySession& pty, pid_t program, int signal, const std::string& before,
                              const std::string& during) {
    pty.Type(before);
    kill(program, signal);
    ASSERT_TRUE(WaitUntil([&] { return Stopped(program); }, 10000));
    const int pending = pty.PendingInput();
    pty.Type(during);
    ASSERT_TRUE(WaitUntil([&] { return pty.PendingInput() >= pending + 1; }, 10000));
    kill(program, SIGCONT);
  }
  static std::string Row(PtySession& pty, int row) { return ScreenRows(pty)[row - 1]; }
  // The rows that show something, for a failure's message.
  static std::string Shown(PtySession& pty) {
    std::string shown;
    for (const std::string& row : ScreenRows(pty)) {
      if (!row.empty()) shown += row + "\n";
    }
    return shown;
  }
  // The reading page shows the data's last item.
  static bool ShowsTheData(PtySession& pty) {
    return WaitUntil([&] {
      for (const std::string& row : ScreenRows(pty)) {
        if (row == kReadingPageEnd) return true;
      }
      return false;
    }, 10000);
  }
};

constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU, SIGSTOP};

// A name typed as the stop lands, Enter during the stop: the name is the
// one typed, the Enter ends it.
TEST_F(KeysInOrder, KeysTypedAcrossAStopKeepTheirOrder) {
  dir_.Write("adat.txt", kExample);
  for (const int signal : kStopSignals) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      SCOPED_TRACE(testing::Message() << "signal " << signal << ", attempt " << attempt);
      PtySession pty;
      const pid_t program = StartJob(pty);
      ASSERT_GT(program, 0);
      ASSERT_TRUE(pty.WaitForOutput(kPrompt));
      TypeAcrossAStop(pty, program, signal, "adat.txt", "\r");
      ASSERT_TRUE(ShowsTheData(pty)) << Shown(pty);
      EndTheExample(pty);
    }
  }
}

// The data typed in the terminal's line mode: a line typed as the stop
// lands, two more during it. The lines are the data in the order typed.
TEST_F(KeysInOrder, DataLinesTypedAcrossAStopKeepTheirOrder) {
  for (const int signal : kStopSignals) {
    SCOPED_TRACE(signal);
    PtySession pty;
    const pid_t program = StartAtTheEmptyDataName(pty);
    ASSERT_GT(program, 0);
    pty.Type("3 5\r");
    ASSERT_TRUE(pty.WaitForOutput("3 5"));
    TypeAcrossAStop(pty, program, signal, "2 3\r", "3 4\r4 5\r");
    ASSERT_TRUE(ShowsTheData(pty)) << Shown(pty);
    EndTheExample(pty);
  }
}

// The rest of the run pasted at the empty data name, the paste cut by a
// stop: wherever the cut falls, the run is the uncut one.
TEST_F(KeysInOrder, APasteCutByAStopAnywhereIsTheWholePaste) {
  const std::string paste = "3 5\r2 3\r3 4\r4 5\rxeredm.txt\ry";
  for (std::size_t cut = 1; cut < paste.size(); ++cut) {
    SCOPED_TRACE(cut);
    std::remove(dir_.Path("eredm.txt").c_str());
    PtySession pty;
    const pid_t program = StartAtTheEmptyDataName(pty);
    ASSERT_GT(program, 0);
    TypeAcrossAStop(pty, program, SIGTSTP, paste.substr(0, cut), paste.substr(cut));
    ExpectEndsWith(pty, 0);
    EXPECT_EQ(dir_.Read("eredm.txt"), kResult);
  }
}

// The first byte of a Left key read, the program stopped, the rest typed
// during the stop, which lasts longer than a lone Esc's wait: after the
// continue it is still the Left key (the cursor moves, nothing erased, and
// the next character types over the one there).
TEST_F(KeysInOrder, TimeStoppedBetweenTheBytesOfAKeyIsNoGap) {
  dir_.Write("adat.txt", kExample);
  for (const int signal : {SIGSTOP, SIGTSTP}) {
    SCOPED_TRACE(signal);
    PtySession pty;
    const pid_t program = StartJob(pty);
    ASSERT_GT(program, 0);
    ASSERT_TRUE(pty.WaitForOutput(kPrompt));
    pty.Type("adat.ty");
    ASSERT_TRUE(pty.WaitForOutput("adat.ty"));
    const std::size_t from = pty.Output().size();
    pty.Type("t\x1b");
    ASSERT_TRUE(pty.WaitForOutput("t", from)) << "the ESC read with the t";
    kill(program, signal);
    ASSERT_TRUE(WaitUntil([&] { return Stopped(program); }, 10000));
    pty.Type("[D");
    SleepMs(kSplitMs);  // a stop longer than a lone Esc's wait
    kill(program, SIGCONT);
    // Typed once the program has its modes again: no echo of the terminal's own.
    ASSERT_TRUE(WaitUntil([&] { return !Canonical(pty.Modes()); }, 10000));
    pty.Type("\x1b[Dx\r");  // a second Left, then x over the y
    ASSERT_TRUE(ShowsTheData(pty)) << Shown(pty);
    EndTheExample(pty);
  }
}

// Bytes of one key or reply that a slow link delivers apart: a kitty
// press split after its ESC, a UTF-8 character split on a legacy terminal.
TEST_F(KeysInOrder, AKeySplitByASlowLinkIsOneKey) {
  const struct {
    const char* what;
    bool kittyTerminal;
    std::string head, tail, shown;
  } kCases[] = {
      {"kitty press after its ESC", true, "\x1b", "[120;;120u" + kitty::Release('x'), "x"},
      {"kitty press inside", true, "\x1b[120;", ";120u" + kitty::Release('x'), "x"},
      {"UTF-8 é", false, "\xc3", "\xa9", "é"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    PtySession pty;
    Start(pty);
    ASSERT_TRUE(pty.WaitForOutput(kitty::kProbe));
    pty.Type(c.kittyTerminal ? kitty::kProbeAnswer : kitty::kAttributesAnswer);
    if (c.kittyTerminal) {
      ASSERT_TRUE(pty.WaitForOutput(kitty::kPush));
    }
    ASSERT_TRUE(pty.WaitForOutput(kPrompt));
    const std::string a = c.kittyTerminal ? kitty::Typed("a") : "a";
    pty.Type(a + c.head);
    SleepMs(kSplitMs);
    pty.Type(c.tail + a);
    const std::string expected = kPrompt + "a" + c.shown + "a";
    ASSERT_TRUE(WaitUntil([&] { return Row(pty, 2) == expected; }, 10000)) << Row(pty, 2);
    pty.Signal(SIGTERM);
    pty.WaitForExit();
  }
}

// The cursor report asked after the data line mode, split after its ESC:
// it is the report, not an Esc and typed text.
TEST_F(KeysInOrder, ASplitCursorReportIsTheReport) {
  PtySession pty;
  Start(pty);
  ASSERT_TRUE(pty.WaitForOutput(kitty::kProbe));
  pty.Type(kitty::kAttributesAnswer);
  ASSERT_TRUE(pty.WaitForOutput(kPrompt));
  pty.Type("\r");
  ASSERT_TRUE(WaitUntil([&] { return Canonical(pty.Modes()); }, 10000));
  const std::size_t from = pty.Output().size();
  pty.Type("3 5\r2 3\r3 4\r4 5\r");
  ASSERT_TRUE(pty.WaitForOutput("\x1b[6n", from));
  pty.Type("\x1b");
  SleepMs(kSplitMs);
  pty.Type("[12;1R");
  ASSERT_TRUE(ShowsTheData(pty)) << Shown(pty);
  EndTheExample(pty);
}

// On a legacy terminal, Esc and then x after more than its wait, both
// within the first page's pause, are Esc (the line cleared) and x, not Alt+x.
TEST_F(KeysInOrder, ATimedOutEscIsDecidedBeforeTheNextKey) {
  PtySession pty;
  Start(pty);
  ASSERT_TRUE(pty.WaitForOutput(kitty::kAttributesQuery));
  pty.Type(kitty::kAttributesAnswer);
  pty.Type("\x1b");
  SleepMs(kSplitMs);
  pty.Type("x");
  ASSERT_TRUE(WaitUntil([&] { return Row(pty, 2) == kPrompt + "x"; }, 10000)) << Row(pty, 2);
  pty.Signal(SIGTERM);
  pty.WaitForExit();
}

}  // namespace
