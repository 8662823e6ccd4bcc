// The program against an adversarial user, on a terminal the test plays
// (plain or kitty-protocol) or under an interactive bash with job control:
// signals at the worst moments, a second signal during the way out of the
// first, continues without stops, stop and fg cycles at the start, a
// terminal that takes no output, keys typed before the start, signals the
// caller ignores, and the interrupt key with the terminal's ISIG off. The
// racy cases run several times, enough to meet the bad moment.
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/linux/command.h"
#include "tests/support/linux/program_run.h"
#include "tests/support/linux/pty_session.h"
#include "tests/support/linux/tty_state.h"

namespace {

using test_support::kExample;
using test_support::kProgram;
using test_support::ProgramOnTerminal;
using test_support::PtySession;
using test_support::ReadWholeFile;
using test_support::RunCommand;
using test_support::Canonical;
using test_support::Stopped;
using test_support::WaitUntil;

using test_support::kResult;
const std::string kPush = "\x1b[>31u";
const std::string kPop = "\x1b[<u";
const std::string kAskAttributes = "\x1b[c";
const std::string kAttributes = "\x1b[?62;22c";

using test_support::SleepMs;

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

// The kitty flags never pushed twice without a pop between, nor popped
// without a push: the terminal's stack is ours only once.
bool PushesBalanced(const std::string& output) {
  int depth = 0;
  for (std::size_t at = 0; at < output.size(); ++at) {
    if (output.compare(at, kPush.size(), kPush) == 0) ++depth;
    if (output.compare(at, kPop.size(), kPop) == 0) --depth;
    if (depth < 0 || depth > 1) return false;
  }
  return depth == 0;
}

// The signals a process ignores, from /proc.
unsigned long long IgnoredSignals(pid_t pid) {
  const std::string status = ReadWholeFile("/proc/" + std::to_string(pid) + "/status");
  const std::size_t at = status.find("SigIgn:");
  return at == std::string::npos ? 0 : std::stoull(status.substr(at + 7), nullptr, 16);
}

class Adversary : public ProgramOnTerminal {
 protected:
  void SetUp() override { dir_.Write("adat.txt", kExample); }

  // Answers the start-up query as a kitty-protocol terminal does and waits
  // for the flags.
  static void SpeakKitty(PtySession& pty) {
    ASSERT_TRUE(pty.WaitForOutput(kAskAttributes));
    pty.Type("\x1b[?0u" + kAttributes);
    ASSERT_TRUE(pty.WaitForOutput(kPush));
  }
  // From the first prompt to the last key wait.
  static void RunToTheLastKey(PtySession& pty) {
    ASSERT_TRUE(pty.WaitForOutput("Adatfájl-név:"));
    pty.Type("adat.txt\r");
    ASSERT_TRUE(pty.WaitForOutput("4|  5"));
    pty.Type("x");
    ASSERT_TRUE(pty.WaitForOutput("Kimeneti fájl neve:"));
    pty.Type("eredm.txt\r");
    ASSERT_TRUE(pty.WaitForOutput("Maximális érték:7"));
  }
};

// A second signal while the way out of the first (or the normal end) waits
// for the terminal's late answer: the terminal is given back all the same,
// and the kitty flags are popped once.
TEST_F(Adversary, ASignalDuringTheWayOutStillGivesTheTerminalBack) {
  const struct {
    const char* name;
    int first;  // 0: the last key, the normal end
    int second;
  } kCases[] = {{"end, then SIGTERM", 0, SIGTERM}, {"SIGTERM, then SIGHUP", SIGTERM, SIGHUP}};
  for (const auto& way : kCases) {
    for (int run = 0; run < 5; ++run) {
      SCOPED_TRACE(std::string(way.name) + " #" + std::to_string(run));
      PtySession pty;
      const std::string before = pty.Modes();
      Start(pty);
      SpeakKitty(pty);
      std::size_t mark;
      if (way.first == 0) {
        RunToTheLastKey(pty);
        mark = pty.Output().size();
        pty.Type("y");
      } else {
        ASSERT_TRUE(pty.WaitForOutput("Adatfájl-név:"));
        mark = pty.Output().size();
        pty.Signal(way.first);
      }
      ASSERT_TRUE(pty.WaitForOutput(kAskAttributes, mark));  // asked behind the pop
      SleepMs(20);
      pty.Signal(way.second);
      SleepMs(60);
      pty.Type(kAttributes);
      const int status = pty.WaitForExit();
      ASSERT_NE(status, -1);
      EXPECT_EQ(pty.Modes(), before);
      EXPECT_TRUE(PushesBalanced(pty.Output()));
      if (way.first != 0) {
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), way.first);
      }
    }
  }
}

// Continues without a stop and a storm of stops (which the kernel drops for
// the program's orphaned group) and continues: the flags go on the terminal
// only when they are not on it, and the run ends with them popped.
TEST_F(Adversary, KittyFlagsArePushedOnlyWhenNotPushed) {
  PtySession pty;
  const std::string before = pty.Modes();
  Start(pty);
  SpeakKitty(pty);
  ASSERT_TRUE(pty.WaitForOutput("Adatfájl-név:"));
  for (int i = 0; i < 5; ++i) {
    pty.Signal(SIGCONT);
    SleepMs(20);
  }
  for (int i = 0; i < 20; ++i) {
    pty.Signal(SIGTSTP);
    pty.Signal(SIGCONT);
  }
  RunToTheLastKey(pty);
  const std::size_t mark = pty.Output().size();
  pty.Type("y");
  ASSERT_TRUE(pty.WaitForOutput(kAskAttributes, mark));
  pty.Type(kAttributes);
  const int status = pty.WaitForExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(PushesBalanced(pty.Output()))
      << Count(pty.Output(), kPush) << " pushes, " << Count(pty.Output(), kPop) << " pops";
  EXPECT_EQ(pty.Modes(), before);
  EXPECT_EQ(dir_.Read("eredm.txt"), kResult);
}

// Stopped and brought back with fg again and again from the moment it
// starts, under bash with job control: after the last fg the page is whole,
// the terminal in key mode, and the run goes on to its end.
TEST_F(Adversary, StopsFromTheStartOnAreAllContinued) {
  PtySession pty;
  pty.Start({"/usr/bin/env", "PS1=$ ", "/bin/bash", "--norc", "--noprofile", "-i"});
  ASSERT_TRUE(pty.WaitForOutput("$ ")) << pty.Output();
  pty.Type("cd '" + dir_.path() + "'\r");
  std::mt19937 random(17);
  for (int run = 0; run < 10; ++run) {
    SCOPED_TRACE(run);
    std::remove(dir_.Path("eredm.txt").c_str());
    pty.Type("'" + kProgram + "'\r");
    std::string pid;
    ASSERT_TRUE(WaitUntil([&] {
      pid = RunCommand({"pgrep", "-P", std::to_string(pty.Pid()), "-x", "Porlanka_V2"}).output;
      return !pid.empty();
    }, 10000));
    const pid_t program = std::stoi(pid);
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(600)) {
      // Home keys, one a millisecond (they change nothing in an empty
      // line), so that the stop often finds input on its way in.
      for (int ms = static_cast<int>(random() % 20); ms > 0; --ms) {
        pty.Type("\x1b[H");
        SleepMs(1);
      }
      const std::size_t stops = Count(pty.Output(), "Stopped");
      kill(program, SIGTSTP);
      ASSERT_TRUE(WaitUntil([&] { return Count(pty.Output(), "Stopped") > stops; }, 10000));
      ASSERT_TRUE(Stopped(program));
      pty.Type("fg\r");
      ASSERT_TRUE(WaitUntil([&] { return !Stopped(program); }, 10000));
    }
    const std::size_t mark = pty.Output().size();
    ASSERT_TRUE(WaitUntil([&] { return !Canonical(pty.Modes()); }, 3000))
        << "the terminal stays in line mode";
    ASSERT_TRUE(WaitUntil([&] { return ScreenRows(pty)[1] == "Adatfájl-név:"; }, 3000))
        << testing::PrintToString(ScreenRows(pty));
    pty.Type("adat.txt\r");
    ASSERT_TRUE(pty.WaitForOutput("4|  5", mark, 3000));
    pty.Type("x");
    ASSERT_TRUE(pty.WaitForOutput("Kimeneti fájl neve:", mark));
    pty.Type("eredm.txt\r");
    ASSERT_TRUE(pty.WaitForOutput("Maximális érték:7", mark));
    pty.Type("y");
    ASSERT_TRUE(WaitUntil([&] { return kill(program, 0) != 0; }, 10000));
    EXPECT_EQ(dir_.Read("eredm.txt"), kResult);
  }
}

// A terminal that takes no output (a frozen link) holds no signal's end:
// the program ends by the signal at once, the modes given back, and the
// terminal's file that the shell shares is not left non-blocking.
TEST_F(Adversary, AFrozenTerminalDoesNotHoldASignalsEnd) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    PtySession pty;
    const std::string before = pty.Modes();
    Start(pty);
    ASSERT_TRUE(pty.WaitForOutput("Adatfájl-név:"));
    pty.FreezeOutput(true);
    pty.Type("adat");  // its echo waits for the terminal
    SleepMs(50);
    pty.Signal(signal);
    const int status = pty.WaitForExit(3000);
    pty.FreezeOutput(false);
    ASSERT_NE(status, -1) << "still running";
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(pty.Modes(), before);
    EXPECT_FALSE(pty.SharedFileNonBlocking());
  }
}

// The terminal takes no output from before the first page on, and a stop
// comes while the program waits in its first write. It leads its own
// session, so the kernel drops the stop: the modes go back at once (the
// way out's writes are bounded, the terminal still frozen), are taken
// again, and the run goes on once the terminal takes output.
TEST_F(Adversary, AStopDuringTheFirstWriteIsContinued) {
  PtySession pty;
  const std::string found = pty.Modes();
  Start(pty, "sleep 0.2; ");
  pty.FreezeOutput(true);
  const std::string proc = "/proc/" + std::to_string(pty.Pid());
  ASSERT_TRUE(WaitUntil([&] {
    return ReadWholeFile(proc + "/comm") == "Porlanka_V2\n" &&
           ReadWholeFile(proc + "/syscall").rfind("1 0x1 ", 0) == 0;  // write(1, ...)
  }, 5000)) << "not waiting in a write";
  ASSERT_TRUE(!Canonical(pty.Modes()));
  pty.Signal(SIGTSTP);
  EXPECT_TRUE(WaitUntil([&] { return pty.Modes() == found; }, 1000)) << "modes not given back";
  pty.FreezeOutput(false);
  ASSERT_TRUE(pty.WaitForOutput("Adatfájl-név:", 0, 3000));
  EXPECT_TRUE(WaitUntil([&] { return !Canonical(pty.Modes()); }, 3000)) << "modes not taken again";
  pty.Type("adat.txt\r");
  ASSERT_TRUE(pty.WaitForOutput("4|  5", 0, 3000)) << testing::PrintToString(ScreenRows(pty));
  EndTheExample(pty);
  EXPECT_EQ(pty.Modes(), found);
}

// The name and Enter typed while the program is still starting (the
// terminal's line mode made the Enter a line feed): the name ends there.
TEST_F(Adversary, EnterTypedBeforeTheStartIsEnter) {
  PtySession pty;
  Start(pty, "sleep 0.3; ");
  pty.Type("adat.txt\r");
  ASSERT_TRUE(pty.WaitForOutput("4|  5", 0, 3000)) << ScreenRows(pty)[1];
  EndTheExample(pty);
}

// Signals that the caller ignores (nohup, a background job of a shell
// without job control) stay ignored; a terminal that then goes away gives
// Enter for every key, and the run ends by itself.
TEST_F(Adversary, IgnoredSignalsStayIgnored) {
  PtySession pty;
  Start(pty, "trap '' HUP INT QUIT; ");
  ASSERT_TRUE(pty.WaitForOutput("Adatfájl-név:"));
  const unsigned long long kIgnored =
      1ull << (SIGHUP - 1) | 1ull << (SIGINT - 1) | 1ull << (SIGQUIT - 1);
  EXPECT_EQ(IgnoredSignals(pty.Pid()) & kIgnored, kIgnored);
  for (const int signal : {SIGHUP, SIGINT, SIGQUIT}) pty.Signal(signal);
  pty.Type("adat.txt\r");
  ASSERT_TRUE(pty.WaitForOutput("4|  5"));
  pty.HangUp();
  const int status = pty.WaitForExit();
  ASSERT_NE(status, -1) << "still running";
  EXPECT_TRUE(WIFEXITED(status)) << status;
}

// The interrupt key follows the terminal's ISIG as found, on a legacy and
// on a kitty-protocol terminal alike: with it on Ctrl-C ends the program by
// SIGINT, with it off Ctrl-C is the key 3 (shown as its PC glyph).
TEST_F(Adversary, InterruptKeyFollowsTheModesAsFound) {
  for (const bool kitty : {false, true}) {
    for (const bool isig : {true, false}) {
      SCOPED_TRACE(std::string(kitty ? "kitty" : "legacy") + (isig ? ", isig" : ", -isig"));
      PtySession pty;
      Start(pty, isig ? "" : "stty -isig; ");
      if (kitty) SpeakKitty(pty);
      ASSERT_TRUE(pty.WaitForOutput("Adatfájl-név:"));
      const std::size_t mark = pty.Output().size();
      pty.Type(kitty ? "\x1b[99;5u" : "\x03");
      if (isig) {
        const int status = pty.WaitForExit();
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), SIGINT);
      } else {
        EXPECT_TRUE(pty.WaitForOutput("♥", mark, 3000));
        EXPECT_EQ(kill(pty.Pid(), 0), 0);
        pty.Signal(SIGTERM);
        pty.WaitForExit();
      }
    }
  }
}

}  // namespace
