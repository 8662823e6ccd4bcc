// The ways out of the program where the terminal or the output takes
// nothing: a stalled link over a stop, a stopped terminal or a full pipe in
// line mode, a terminal without a file of our own; and the terminal's own
// modes where the program must not trust them: flow control in key mode, a
// terminal that is not the controlling one.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/linux/command.h"
#include "tests/support/linux/kitty_terminal.h"
#include "tests/support/linux/program_run.h"
#include "tests/support/linux/pty_session.h"
#include "tests/support/linux/tty_state.h"

namespace {

using test_support::kExample;
using test_support::kProgram;
using test_support::kResult;
using test_support::ProgramCommand;
using test_support::ProgramOnTerminal;
using test_support::PtySession;
using test_support::ReadWholeFile;
using test_support::RunCommand;
using test_support::Stopped;
using test_support::WaitUntil;
namespace kitty = test_support::kitty;

constexpr char kDefaultColours[] = "\x1b[0m";

// The last colour setting (SGR) in `output`: what the terminal shows in
// for whoever writes next.
std::string LastColours(const std::string& output) {
  std::string last;
  for (std::size_t at = output.find("\x1b["); at != std::string::npos;
       at = output.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < output.size() && (output[end] < 0x40 || output[end] > 0x7e)) ++end;
    if (end < output.size() && output[end] == 'm') last = output.substr(at, end + 1 - at);
  }
  return last;
}

// Whether `pid` waits in a write (its system call in /proc is write, 1).
bool WaitsInAWrite(pid_t pid) {
  return ReadWholeFile("/proc/" + std::to_string(pid) + "/syscall").rfind("1 ", 0) == 0;
}

class WayOut : public ProgramOnTerminal {
 protected:
  void SetUp() override { dir_.Write("adat.txt", kExample); }

  // From the first prompt to the last key wait.
  static void RunToTheLastKey(PtySession& pty, std::size_t from = 0) {
    ASSERT_TRUE(pty.WaitForOutput("Adatfájl-név:", from));
    pty.Type("adat.txt\r");
    ASSERT_TRUE(pty.WaitForOutput("4|  5", from));
    pty.Type("x");
    ASSERT_TRUE(pty.WaitForOutput("Kimeneti fájl neve:", from));
    pty.Type("eredm.txt\r");
    ASSERT_TRUE(pty.WaitForOutput("Maximális érték:7", from));
  }

  // The program in a session of its own, on a terminal that is not its
  // controlling one; its exit code lands in a file.
  void StartInASessionOfItsOwn(PtySession& pty) const {
    pty.Start({"/bin/sh", "-c",
               "cd '" + dir_.path() + "' && setsid -w sh -c \"" +
                   ProgramCommand(dir_.path(), "", "") + "; echo \\$? > exit-code\""});
  }
  int ExitCode() const {
    const bool ended = WaitUntil([&] { return !dir_.Read("exit-code").empty(); }, 10000);
    return ended ? std::stoi(dir_.Read("exit-code")) : -1;
  }
};

// A kitty terminal whose link stalls (its output queue full), then a stop
// from outside under bash with job control; the link recovers while the
// program is stopped, and fg. What the stop could not deliver (the pop,
// the default colours) goes out at the continue, before the flags are
// pushed again; at the end, normal or by SIGTERM, pushes and pops balance
// and the terminal is in its default colours.
TEST_F(WayOut, WhatAStalledLinkDidNotTakeOverAStopIsSentAtTheContinue) {
  for (const bool byTerm : {false, true}) {
    SCOPED_TRACE(byTerm ? "SIGTERM after the continue" : "normal end");
    PtySession pty;
    pty.Start({"/usr/bin/env", "PS1=$ ", "/bin/bash", "--norc", "--noprofile", "-i"});
    ASSERT_TRUE(pty.WaitForOutput("$ ")) << pty.Output();
    pty.Type("cd '" + dir_.path() + "' && '" + kProgram + "'\r");
    ASSERT_TRUE(pty.WaitForOutput(kitty::kProbe));
    pty.Type(kitty::kProbeAnswer);
    ASSERT_TRUE(pty.WaitForOutput(kitty::kPush));
    ASSERT_TRUE(pty.WaitForOutput("Adatfájl-név:"));
    const std::string pid =
        RunCommand({"pgrep", "-P", std::to_string(pty.Pid()), "-x", "Porlanka_V2"}).output;
    ASSERT_FALSE(pid.empty());
    const pid_t program = std::stoi(pid);

    pty.StallOutput();
    kill(program, SIGTSTP);
    ASSERT_TRUE(WaitUntil([&] { return Stopped(program); }, 10000));
    ASSERT_TRUE(pty.WaitForOutput("Stopped"));  // the link takes output again
    const std::size_t continued = pty.Output().size();
    pty.Type("fg\r");
    ASSERT_TRUE(WaitUntil([&] { return !Stopped(program); }, 10000));
    if (byTerm) {
      ASSERT_TRUE(pty.WaitForOutput("Adatfájl-név:", continued));
      kill(program, SIGTERM);
    } else {
      RunToTheLastKey(pty, continued);
      const std::size_t lastKey = pty.Output().size();
      pty.Type("y");
      ASSERT_TRUE(pty.WaitForOutput(kitty::kAttributesQuery, lastKey));
      pty.Type(kitty::kAttributesAnswer);
    }
    ASSERT_TRUE(WaitUntil([&] { return kill(program, 0) != 0; }, 10000));
    const std::string& output = pty.Output();
    EXPECT_TRUE(kitty::PushesBalanced(output))
        << kitty::Count(output, kitty::kPush) << " pushes, " << kitty::Count(output, kitty::kPop)
        << " pops";
    EXPECT_EQ(LastColours(output), kDefaultColours);
  }
}

// Line mode whose output takes nothing: a dumb terminal stopped by Ctrl-S
// (its own flow control), or a full pipe as standard output with no
// terminal. The program waits in a write; a terminating signal still ends
// it at once, by that signal.
TEST_F(WayOut, ASignalEndsLineModeWhoseOutputTakesNothing) {
  const struct {
    const char* what;
    const char* before;
    const char* redirection;
  } kCases[] = {
      {"dumb terminal, Ctrl-S", "TERM=dumb ", ""},
      {"dumb terminal, standard output a full pipe",
       "mkfifo full && exec 3<>full && "
       "{ dd if=/dev/zero of=full oflag=nonblock bs=4096 count=64 2>/dev/null; true; } && "
       "TERM=dumb ",
       " >&3 3>&-"},
  };
  for (const auto& run : kCases) {
    SCOPED_TRACE(run.what);
    PtySession pty;
    Start(pty, run.before, run.redirection);
    if (std::string(run.redirection).empty()) {
      ASSERT_TRUE(pty.WaitForOutput("Adatfájl-név:"));
      pty.Type("\x13");  // the terminal stops taking output
    }
    pty.Type("adat.txt\r");
    ASSERT_TRUE(WaitUntil([&] { return WaitsInAWrite(pty.Pid()); }, 10000));
    pty.Signal(SIGTERM);
    const int status = pty.WaitForExit(3000);
    ASSERT_NE(status, -1) << "still running";
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
  }
}

// No file of our own of the terminal: no /proc and no /dev (so neither
// /proc/self/fd nor the terminal's name nor /dev/tty), in a mount
// namespace of the test's. Keys typed before the start are taken without
// waiting on a read, data lines are read in the terminal's line mode, and
// the run goes through. A terminal that takes no output holds no
// signal's end, and the modes go back.
TEST_F(WayOut, WithoutAFileOfOurOwnTheTerminalIsStillNeverWaitedOn) {
  const std::string hideProcAndDev = "mount -t tmpfs none /proc && mount -t tmpfs none /dev";
  if (RunCommand({"unshare", "-rm", "sh", "-c", hideProcAndDev}).status != 0) {
    GTEST_SKIP() << "no mount namespace of our own here (unshare -rm)";
  }
  const struct {
    const char* what;
    const char* typedAhead;
    bool signalled;
  } kCases[] = {{"name typed ahead, whole run", "adat.txt\r", false},
                {"data typed in line mode", "", false},
                {"SIGTERM, the output frozen", "adat.txt\r", true}};
  for (const auto& run : kCases) {
    SCOPED_TRACE(run.what);
    PtySession pty;
    pty.Type(run.typedAhead);  // before the start
    pty.Start({"/bin/sh", "-c",
               "cd '" + dir_.path() +
                   "' && exec unshare -rm sh -c '" + hideProcAndDev + " && exec \"$0\"' '" +
                   kProgram + "'"});
    if (std::string(run.typedAhead).empty()) {  // the empty data name, then the data
      ASSERT_TRUE(pty.WaitForOutput("Adatfájl-név:"));
      pty.Type("\r");
      ASSERT_TRUE(WaitUntil([&] { return test_support::Canonical(pty.Modes()); }, 10000));
      pty.Type("3 5\r2 3\r3 4\r4 5\r");
    }
    ASSERT_TRUE(pty.WaitForOutput("4|  5")) << pty.Output();
    if (run.signalled) {
      pty.FreezeOutput(true);
      pty.Type("x");  // its drawing waits for the terminal
      pty.Signal(SIGTERM);
      const int status = pty.WaitForExit(3000);
      pty.FreezeOutput(false);
      ASSERT_NE(status, -1) << "still running";
      ASSERT_TRUE(WIFSIGNALED(status)) << status;
      EXPECT_EQ(WTERMSIG(status), SIGTERM);
    } else {
      EndTheExample(pty);
    }
    EXPECT_EQ(pty.Modes(), pty.ModesAsFound());
    EXPECT_FALSE(pty.SharedFileNonBlocking());
  }
}

// Ctrl-S is a key of the line input (it deletes as Backspace does), not the
// terminal's flow control: key mode turns that off, so the line is
// corrected and the run goes on.
TEST_F(WayOut, CtrlSIsAKeyNotAStopOfTheOutput) {
  PtySession pty;
  Start(pty);
  ASSERT_TRUE(pty.WaitForOutput("Adatfájl-név:"));
  pty.Type("adat.txtx\x13\r");
  EXPECT_TRUE(pty.WaitForOutput("4|  5", 0, 3000));
}

// On a terminal that is not its controlling one (a session of its own),
// nobody can ask for its foreground: the terminal is the program's alone.
// It is given back at the end; a hang-up ends the run by SIGHUP, as the
// kernel's would on a controlling terminal.
TEST_F(WayOut, ATerminalThatIsNotTheControllingOne) {
  {
    SCOPED_TRACE("whole run");
    PtySession pty;
    StartInASessionOfItsOwn(pty);
    RunToTheLastKey(pty);
    pty.Type("y");
    EXPECT_EQ(ExitCode(), 0);
    EXPECT_EQ(dir_.Read("eredm.txt"), kResult);
    EXPECT_EQ(pty.Modes(), pty.ModesAsFound());
  }
  {
    SCOPED_TRACE("hang-up");
    std::remove(dir_.Path("exit-code").c_str());
    PtySession pty;
    StartInASessionOfItsOwn(pty);
    ASSERT_TRUE(pty.WaitForOutput("Adatfájl-név:"));
    pty.HangUp();
    EXPECT_EQ(ExitCode(), 128 + SIGHUP);
  }
}

}  // namespace
