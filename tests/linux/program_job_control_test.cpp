// The whole program and job control: a stop that the kernel drops (the
// program leads its own session, so its group is orphaned), the stop by the
// signal that asked for it as a job-control shell sees it, the kitty flags
// over the data line mode and a stop, a terminal whose start-up answer comes
// late with a stop before it, and typed bytes that nobody read at the end.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/linux/command.h"
#include "tests/support/linux/kitty_terminal.h"
#include "tests/support/linux/program_run.h"
#include "tests/support/linux/pty_session.h"
#include "tests/support/linux/tmux_session.h"
#include "tests/support/linux/tty_state.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace kitty = test_support::kitty;
using test_support::kExample;
using test_support::kProgram;
using test_support::ProgramOnTerminal;
using test_support::PtySession;
using test_support::Canonical;
using test_support::ReadWholeFile;
using test_support::RunCommand;
using test_support::Stopped;
using test_support::TmuxSession;
using test_support::WaitUntil;

using test_support::kResult;

using test_support::ExpectEndsWith;

// Started on a terminal of its own, the program leads its session: the
// kernel drops a stop signal for its orphaned group. Each stop gives the
// terminal back, and as no stop comes the program takes its modes again at
// once, draws the page and goes on.
TEST_F(ProgramOnTerminal, StopDroppedByTheKernelGoesOnAtOnce) {
  dir_.Write("adat.txt", kExample);
  PtySession pty;
  Start(pty);
  ASSERT_TRUE(pty.WaitForOutput("Adatfájl-név:"));
  pty.Type("ad");
  ASSERT_TRUE(pty.WaitForOutput("d", pty.Output().find("Adatfájl-név:")));
  const std::string keyModes = pty.Modes();
  for (const int signal : {SIGTSTP, SIGTTIN, SIGTTOU}) {
    SCOPED_TRACE(signal);
    const std::size_t from = pty.Output().size();
    pty.Signal(signal);
    ASSERT_TRUE(pty.WaitForOutput("\x1b[0m", from));  // given back
    ASSERT_TRUE(pty.WaitForOutput("Porlanka -- beolvas", from)) << "the page drawn again";
    ASSERT_TRUE(WaitUntil([&] { return pty.Modes() == keyModes; }, 10000));
    EXPECT_FALSE(Stopped(pty.Pid()));
  }
  pty.Type("at.txt\r");
  ASSERT_TRUE(pty.WaitForOutput("4|  5"));
  EndTheExample(pty);
  EXPECT_EQ(pty.Modes(), pty.ModesAsFound());
}

// What was typed but not read when the program ends goes with it: the
// shell's next read does not get it. A line half typed in the terminal's
// line mode (the empty data-file name), and keys that came while the program
// was stopped by SIGSTOP; then SIGTERM.
TEST_F(ProgramOnTerminal, BytesUnreadAtTheEndNeverReachTheShell) {
  for (const bool inDataLine : {true, false}) {
    SCOPED_TRACE(inDataLine ? "data line half typed" : "keys typed while stopped");
    PtySession pty;
    Start(pty);
    ASSERT_TRUE(pty.WaitForOutput("Adatfájl-név:"));
    if (inDataLine) {
      pty.Type("\r");
      ASSERT_TRUE(WaitUntil([&] { return Canonical(pty.Modes()); }, 10000));
      const std::size_t from = pty.Output().size();
      pty.Type("echo LEAK");
      ASSERT_TRUE(pty.WaitForOutput("LEAK", from));  // the terminal's echo
      pty.Signal(SIGTERM);
    } else {
      pty.Signal(SIGSTOP);
      ASSERT_TRUE(WaitUntil([&] { return Stopped(pty.Pid()); }, 10000));
      pty.Type("echo LEAK\r");
      // The terminal queues what is typed a little later: in the queue first.
      ASSERT_TRUE(WaitUntil([&] { return pty.PendingInput() == 10; }, 10000));
      pty.Signal(SIGTERM);
      pty.Signal(SIGCONT);
    }
    const int status = pty.WaitForExit();
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(pty.Modes(), pty.ModesAsFound());
    EXPECT_EQ(pty.PendingInput(), 0);
  }
}

// On a kitty terminal the flags are off while the terminal's own line mode
// reads the data (it echoes what is typed as text, not as key codes) and on
// again in key mode; a stop takes them off and the continue puts them on
// again, once; at the end they are off.
TEST_F(ProgramOnTerminal, KittyFlagsOffForTheDataLineModeAndBackAfterAContinue) {
  PtySession pty;
  Start(pty);
  ASSERT_TRUE(pty.WaitForOutput(kitty::kProbe));
  pty.Type(kitty::kProbeAnswer);
  ASSERT_TRUE(pty.WaitForOutput(kitty::kPush));
  ASSERT_TRUE(pty.WaitForOutput("Adatfájl-név:"));
  pty.Type(kitty::Typed("\r"));
  ASSERT_TRUE(WaitUntil([&] { return Canonical(pty.Modes()); }, 10000));
  EXPECT_EQ(kitty::FlagsOn(pty.Output()), 0) << "popped before the line mode";

  // A stop in the line mode: the continue leaves the flags off.
  std::size_t from = pty.Output().size();
  pty.Signal(SIGTSTP);
  ASSERT_TRUE(pty.WaitForOutput("Porlanka -- beolvas", from));
  ASSERT_TRUE(WaitUntil([&] { return Canonical(pty.Modes()); }, 10000));
  EXPECT_EQ(kitty::FlagsOn(pty.Output()), 0);

  pty.Type("3 5\r2 3\r3 4\r4 5\r");
  ASSERT_TRUE(pty.WaitForOutput("4|  5"));
  ASSERT_TRUE(WaitUntil([&] { return !Canonical(pty.Modes()); }, 10000));
  ASSERT_TRUE(WaitUntil([&] { return kitty::FlagsOn(pty.Output()) == 1; }, 10000))
      << "pushed again in key mode";

  // A stop in key mode: popped, and pushed again after the continue.
  from = pty.Output().size();
  pty.Signal(SIGTSTP);
  ASSERT_TRUE(pty.WaitForOutput("Porlanka -- beolvas", from));
  ASSERT_TRUE(WaitUntil([&] { return kitty::FlagsOn(pty.Output()) == 1; }, 10000));
  const std::string stop = pty.Output().substr(from);
  EXPECT_LT(stop.find(kitty::kPop), stop.find(kitty::kPush)) << "popped on the stop";

  pty.Type(kitty::Typed("xeredm.txt\r"));
  ASSERT_TRUE(pty.WaitForOutput("Maximális érték:7"));
  from = pty.Output().size();
  pty.Type(kitty::Press('y'));
  ASSERT_TRUE(pty.WaitForOutput(kitty::kAttributesQuery, from));
  pty.Type(kitty::Release('y') + kitty::kAttributesAnswer);
  ExpectEndsWith(pty, 0);
  EXPECT_EQ(kitty::FlagsOn(pty.Output()), 0);
  EXPECT_EQ(pty.Modes(), pty.ModesAsFound());
  EXPECT_EQ(dir_.Read("eredm.txt"), kResult);
}

// A kitty terminal that answers the start-up probe late (after the
// console's wait for it), and a stop in the first 100 ms, before the answer:
// the stop waits a bounded time for the answer, then the program goes on;
// the late answer is taken as the answer when it comes (not as typed text),
// the flags go on, and the run is whole.
TEST_F(ProgramOnTerminal, LateStartUpAnswerWithAStopBeforeIt) {
  dir_.Write("adat.txt", kExample);
  PtySession pty;
  Start(pty);
  ASSERT_TRUE(pty.WaitForOutput(kitty::kProbe));
  const std::string keyModes = pty.Modes();
  pty.Signal(SIGTSTP);
  ASSERT_TRUE(pty.WaitForOutput("\x1b[0m"));  // given back for the stop
  ASSERT_TRUE(WaitUntil([&] { return pty.Modes() == keyModes; }, 10000)) << "goes on";
  ASSERT_TRUE(pty.WaitForOutput("Adatfájl-név:"));
  EXPECT_EQ(pty.Output().find(kitty::kPush), std::string::npos);
  pty.Type(kitty::kProbeAnswer);
  ASSERT_TRUE(pty.WaitForOutput(kitty::kPush)) << "the late answer is taken";
  const std::size_t name = pty.Output().size();
  pty.Type(kitty::Typed("adat.txt\r"));
  ASSERT_TRUE(pty.WaitForOutput("4|  5", name));
  EXPECT_NE(pty.Output().find("adat.txt", name), std::string::npos);
  EXPECT_EQ(pty.Output().find("62;22", name), std::string::npos);
  pty.Type(kitty::Typed("xeredm.txt\r"));
  ASSERT_TRUE(pty.WaitForOutput("Maximális érték:7"));
  const std::size_t end = pty.Output().size();
  pty.Type(kitty::Press('y'));
  ASSERT_TRUE(pty.WaitForOutput(kitty::kAttributesQuery, end));
  pty.Type(kitty::Release('y') + kitty::kAttributesAnswer);
  ExpectEndsWith(pty, 0);
  EXPECT_EQ(kitty::FlagsOn(pty.Output()), 0);
  EXPECT_EQ(pty.Modes(), pty.ModesAsFound());
  EXPECT_EQ(dir_.Read("eredm.txt"), kResult);
}

// The program as a job of an interactive bash in tmux.
class ProgramAsAJob : public testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    dir_.Write("adat.txt", kExample);
    tmux_ = std::make_unique<TmuxSession>(
        80, 25, "cd '" + dir_.path() + "' && PS1='$ ' exec bash --norc --noprofile -i");
    ASSERT_TRUE(tmux_->WaitForText("$"));
    shellPid_ = Format("#{pane_pid}");
  }
  void Run(const std::string& line) const {
    tmux_->SendKeys({"-l", line});
    tmux_->SendKeys({"Enter"});
  }
  // What `command` prints at the shell's prompt (written aside, then moved
  // into place whole).
  std::string OutputOf(const std::string& command, const std::string& name) const {
    std::remove(dir_.Path(name).c_str());
    Run(command + " > " + name + ".part && mv " + name + ".part " + name);
    WaitUntil([&] { return dir_.Size(name) > 0; }, 10000);
    return dir_.Read(name);
  }
  pid_t ProgramPid() const {
    std::string pid;
    WaitUntil([&] {
      pid = RunCommand({"pgrep", "-P", shellPid_, "-x", "Porlanka_V2"}).output;
      return !pid.empty();
    }, 10000);
    return pid.empty() ? -1 : std::stoi(pid);
  }
  bool InKeyMode() const {
    std::string tty = Format("#{pane_tty}");
    return !Canonical(RunCommand({"stty", "-F", tty, "-g"}).output);
  }
  std::string Format(const std::string& format) const {
    std::string value = tmux_->Tmux({"display-message", "-p", format});
    if (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }

  test_support::ScratchDir dir_;
  std::unique_ptr<TmuxSession> tmux_;
  std::string shellPid_;
};

// The program stops by the very signal that stopped it, so the shell reports
// that one: 128 + 20, 21, 22.
TEST_F(ProgramAsAJob, StopsByTheSignalThatAskedForIt) {
  Run("'" + kProgram + "'");
  const pid_t pid = ProgramPid();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(tmux_->WaitForText("Adatfájl-név:"));
  const struct {
    int signal;
    const char* status;
  } kStops[] = {{SIGTSTP, "148\n"}, {SIGTTIN, "149\n"}, {SIGTTOU, "150\n"}};
  for (const auto& stop : kStops) {
    SCOPED_TRACE(stop.signal);
    kill(pid, stop.signal);
    ASSERT_TRUE(WaitUntil([&] { return Stopped(pid); }, 10000));
    EXPECT_EQ(OutputOf("echo $?", "status" + std::to_string(stop.signal)), stop.status);
    Run("fg");
    ASSERT_TRUE(WaitUntil([&] { return InKeyMode(); }, 10000)) << "the terminal taken again";
  }
  tmux_->SendKeys({"-l", "adat.txt\r"});
  ASSERT_TRUE(tmux_->WaitForText("  3.:   4|  5"));
  tmux_->SendKeys({"-l", "xeredm.txt\ry"});
  ASSERT_TRUE(WaitUntil([&] { return kill(pid, 0) != 0; }, 10000));
  EXPECT_EQ(OutputOf("echo $?", "exit-code"), "0\n");
  EXPECT_EQ(dir_.Read("eredm.txt"), kResult);
}

// Put into the background after a stop, the program does not take the
// terminal from the shell, although it read keys from it before the stop:
// it stops again, and goes on where it was once in the foreground.
TEST_F(ProgramAsAJob, ContinuedInTheBackgroundLeavesTheTerminalToTheShell) {
  Run("'" + kProgram + "'");
  const pid_t pid = ProgramPid();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(tmux_->WaitForText("Adatfájl-név:"));
  tmux_->SendKeys({"-l", "ad"});
  ASSERT_TRUE(tmux_->WaitForText("Adatfájl-név:ad"));
  kill(pid, SIGTSTP);
  ASSERT_TRUE(WaitUntil([&] { return Stopped(pid); }, 10000));
  Run("bg");
  EXPECT_TRUE(WaitUntil([&] { return Stopped(pid) && OutputOf("jobs", "jobs").find("Stopped") !=
                                                           std::string::npos; }, 10000))
      << "continued in the background, the program took the terminal";
  Run("fg");
  ASSERT_TRUE(WaitUntil([&] { return InKeyMode(); }, 10000)) << "the terminal taken again";
  tmux_->SendKeys({"-l", "at.txt\r"});
  ASSERT_TRUE(tmux_->WaitForText("  3.:   4|  5"));
  tmux_->SendKeys({"-l", "xeredm.txt\ry"});
  ASSERT_TRUE(WaitUntil([&] { return kill(pid, 0) != 0; }, 10000));
  EXPECT_EQ(dir_.Read("eredm.txt"), kResult);
}

// Started in the background, the program stops before it changes the
// terminal (SIGTTOU, as the change would stop it); put into the background
// again (`bg`) it stops again the same way, never reading or changing the
// shell's terminal, and runs once in the foreground.
TEST_F(ProgramAsAJob, StartedInTheBackgroundWaitsForTheForeground) {
  const std::string foundModes = RunCommand({"stty", "-F", Format("#{pane_tty}"), "-g"}).output;
  Run("'" + kProgram + "' &");
  const pid_t pid = ProgramPid();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitUntil([&] { return Stopped(pid); }, 10000));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Run("bg");
    EXPECT_TRUE(WaitUntil([&] {
      return Stopped(pid) && OutputOf("jobs -l", "jobs" + std::to_string(round))
                                 .find("Stopped (tty output)") != std::string::npos;
    }, 10000)) << "continued in the background, the program did more than stop again";
    EXPECT_EQ(RunCommand({"stty", "-F", Format("#{pane_tty}"), "-g"}).output, foundModes);
  }
  Run("fg");
  ASSERT_TRUE(tmux_->WaitForText("Adatfájl-név:"));
  tmux_->SendKeys({"-l", "adat.txt\r"});
  ASSERT_TRUE(tmux_->WaitForText("  3.:   4|  5"));
  tmux_->SendKeys({"-l", "xeredm.txt\ry"});
  ASSERT_TRUE(WaitUntil([&] { return kill(pid, 0) != 0; }, 10000));
  EXPECT_EQ(dir_.Read("eredm.txt"), kResult);
}

}  // namespace
