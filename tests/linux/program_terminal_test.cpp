// The whole program in a terminal's real life: under a job-control shell
// (Ctrl-Z and Ctrl-\ typed, stops and continues from outside, a start in the
// background), the data pasted at the empty data-file name, every signal
// that ends it, and the last key's release under the kitty protocol.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/linux/command.h"
#include "tests/support/linux/kitty_terminal.h"
#include "tests/support/linux/program_run.h"
#include "tests/support/linux/pty_session.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/linux/tmux_session.h"
#include "tests/support/linux/vt_emulator.h"

namespace {

using test_support::kExample;
using test_support::kProgram;
using test_support::ProgramOnTerminal;
using test_support::PtySession;
using test_support::ReadWholeFile;
using test_support::RunCommand;
using test_support::TmuxSession;
using test_support::VtEmulator;
using test_support::WaitUntil;
using test_support::ScratchDir;
using test_support::ShownRows;
using test_support::ShownText;

using test_support::kResult;
namespace kitty = test_support::kitty;

// Whether the process is stopped (its state in /proc is T).
// Gone: ended and reaped by its shell.
bool Ended(const std::string& pid) { return kill(std::stoi(pid), 0) != 0; }

bool Stopped(const std::string& pid) {
  const std::string stat = ReadWholeFile("/proc/" + pid + "/stat");
  const std::size_t end = stat.rfind(')');
  return end != std::string::npos && stat.compare(end + 2, 1, "T") == 0;
}

// The program under an interactive shell with job control in tmux, in a
// folder of its own; the shell's commands are typed as a user would.
class ProgramUnderShell : public testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    dir_.Write("adat.txt", kExample);
  }

  void StartShell(const std::string& shell) {
    tmux_ = std::make_unique<TmuxSession>(
        80, 25, "cd '" + dir_.path() + "' && PS1='$ ' exec " + shell + " -i");
    ASSERT_TRUE(tmux_->WaitForText("$"));
    shellPid_ = Format("#{pane_pid}");
    paneTty_ = Format("#{pane_tty}");
  }
  // A command line typed at the shell's prompt.
  void Run(const std::string& line) const {
    tmux_->SendKeys({"-l", line});
    tmux_->SendKeys({"Enter"});
  }
  // Runs `command` at the prompt with its output into the file `name`, and
  // waits for it: the file is written aside and moved into place whole, and
  // an older one of that name (from an earlier shell) is gone first.
  void SaveOutput(const std::string& command, const std::string& name) const {
    std::remove(dir_.Path(name).c_str());
    Run(command + " > " + name + ".part && mv " + name + ".part " + name);
    ASSERT_TRUE(WaitUntil([&] { return dir_.Size(name) > 0; }, 10000)) << name;
  }
  // The terminal's modes as the shell gives them to its commands, into `name`.
  void SaveModes(const std::string& name) const { SaveOutput("stty -g", name); }
  std::string ProgramPid() const {
    std::string pid;
    WaitUntil([&] {
      pid = RunCommand({"pgrep", "-P", shellPid_, "-x", "Porlanka_V2"}).output;
      return !pid.empty();
    }, 10000);
    if (!pid.empty()) pid.pop_back();
    return pid;
  }
  bool InKeyMode() const {
    const std::string modes = RunCommand({"stty", "-F", paneTty_, "-a"}).output;
    return modes.find("-icanon") != std::string::npos;
  }
  std::string Format(const std::string& format) const {
    std::string value = tmux_->Tmux({"display-message", "-p", format});
    if (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }
  std::vector<std::string> Rows() const { return ShownRows(tmux_->Screen()); }
  bool ShowsRow(std::size_t row, const std::string& text) const {
    return WaitUntil([&] { return Rows().size() > row && Rows()[row] == text; }, 10000);
  }

  ScratchDir dir_;
  std::unique_ptr<TmuxSession> tmux_;
  std::string shellPid_;
  std::string paneTty_;
};

// Started in the background, the program stops before it draws and runs
// after fg. Ctrl-Z and Ctrl-\ are keys: Ctrl-Z puts nothing in the line
// input and ends the last key wait, Ctrl-\ ends a key wait. Stopped by each stop signal during a line input or a key
// wait, it gives the terminal back as it was; after fg it has its modes
// again, the page is drawn again with the cursor where it was, and it goes
// on where it stood. bash restores its own modes when a job stops, dash
// never touches them: under dash only the program's own giving back and
// taking again show.
TEST_F(ProgramUnderShell, CtrlZIsAKeyAndStopsFromOutsideGiveTheTerminalBack) {
  for (const std::string shell : {"bash --norc --noprofile", "dash"}) {
    SCOPED_TRACE(shell);
    StartShell(shell);
    SaveModes("before");
    Run("'" + kProgram + "' &");
    const std::string pid = ProgramPid();
    ASSERT_FALSE(pid.empty());
    ASSERT_TRUE(WaitUntil([&] { return Stopped(pid); }, 10000));
    EXPECT_FALSE(tmux_->WaitForText("beolvas", 0));
    Run("fg");
    ASSERT_TRUE(ShowsRow(1, "Adatfájl-név:"));

    tmux_->SendKeys({"C-z"});
    tmux_->SendKeys({"-l", "ad"});
    ASSERT_TRUE(ShowsRow(1, "Adatfájl-név:ad")) << testing::PrintToString(Rows());
    const struct {
      int signal;
      std::size_t row;          // a row of the page drawn again after fg
      const char* shown;
      std::vector<std::string> keys;  // then typed
      std::size_t nextRow;      // and what they bring
      const char* next;
    } kStops[] = {
        {SIGTSTP, 1, "Adatfájl-név:ad", {"-l", "at.txt\r"}, 5, "  3.:   4|  5"},
        {SIGTTIN, 5, "  3.:   4|  5", {"C-\\"}, 1, "Kimeneti fájl neve:"},
        {SIGTTOU, 1, "Kimeneti fájl neve:ered", {"-l", "m.txt\r"}, 5, "Maximális érték:7"},
    };
    for (const auto& stop : kStops) {
      SCOPED_TRACE(stop.signal);
      if (stop.signal == SIGTTOU) tmux_->SendKeys({"-l", "ered"});
      ASSERT_TRUE(ShowsRow(stop.row, stop.shown)) << testing::PrintToString(Rows());
      kill(std::stoi(pid), stop.signal);
      ASSERT_TRUE(WaitUntil([&] { return Stopped(pid); }, 10000));
      const std::string stopped = "stopped" + std::to_string(stop.signal);
      SaveModes(stopped);
      EXPECT_EQ(dir_.Read(stopped), dir_.Read("before"));
      Run("fg");
      ASSERT_TRUE(WaitUntil([&] { return InKeyMode(); }, 10000));
      ASSERT_TRUE(ShowsRow(stop.row, stop.shown)) << testing::PrintToString(Rows());
      tmux_->SendKeys(stop.keys);
      ASSERT_TRUE(ShowsRow(stop.nextRow, stop.next)) << testing::PrintToString(Rows());
    }
    EXPECT_EQ(Rows()[0], std::string(31, ' ') + "Porlanka -- kiírás");
    tmux_->SendKeys({"C-z"});
    // What is typed before the program has ended is its input, dropped at
    // its end: the shell's next command waits for that.
    ASSERT_TRUE(WaitUntil([&] { return Ended(pid); }, 10000));
    SaveOutput("echo $?", "exit-code");
    EXPECT_EQ(dir_.Read("exit-code"), "0\n");
    SaveModes("after");
    EXPECT_EQ(dir_.Read("after"), dir_.Read("before"));
    EXPECT_EQ(dir_.Read("eredm.txt"), kResult);
    tmux_.reset();
  }
}

// Stopped while a data line is half typed in the terminal's line mode: the
// part typed is held over the stop (the shell's next command does not get
// it), shown again after fg, and the line goes on from it.
TEST_F(ProgramUnderShell, LineHalfTypedInTheTerminalsLineModeIsKeptOverAStop) {
  StartShell("dash");
  SaveModes("before");
  Run("'" + kProgram + "'");
  ASSERT_TRUE(ShowsRow(1, "Adatfájl-név:"));
  const std::string pid = ProgramPid();
  tmux_->SendKeys({"Enter"});
  ASSERT_TRUE(WaitUntil([&] { return !InKeyMode(); }, 10000));
  tmux_->SendKeys({"-l", "3 5\r2 3\r"});
  ASSERT_TRUE(ShowsRow(5, "  1.:   2|  3")) << testing::PrintToString(Rows());
  tmux_->SendKeys({"-l", "3"});
  ASSERT_TRUE(ShowsRow(6, "3"));
  kill(std::stoi(pid), SIGTSTP);
  ASSERT_TRUE(WaitUntil([&] { return Stopped(pid); }, 10000));
  SaveModes("stopped");
  EXPECT_EQ(dir_.Read("stopped"), dir_.Read("before"));
  Run("fg");
  ASSERT_TRUE(ShowsRow(6, "3")) << testing::PrintToString(Rows());
  ASSERT_TRUE(ShowsRow(4, "N:3, H:5")) << testing::PrintToString(Rows());
  tmux_->SendKeys({"-l", " 4\r4 5\r"});
  ASSERT_TRUE(ShowsRow(9, "  3.:   4|  5")) << testing::PrintToString(Rows());
  EXPECT_EQ(Rows()[6], "3 4");
  EXPECT_EQ(Rows()[8], "  2.:   3|  4");
  tmux_->SendKeys({"-l", "xeredm.txt\ry"});
  ASSERT_TRUE(WaitUntil([&] { return Ended(pid); }, 10000));
  SaveOutput("echo $?", "exit-code");
  EXPECT_EQ(dir_.Read("exit-code"), "0\n");
  EXPECT_EQ(dir_.Read("eredm.txt"), kResult);
}

// Enter alone at the data prompt, then lines pasted in one write while the
// terminal reads them in its own line mode.
class DataPaste : public test_support::ProgramRun {
 protected:
  void PasteAtTheEmptyDataName(const std::string& pasted) {
    Start();
    ASSERT_TRUE(ShowsText("Adatfájl-név:"));
    Press("Enter");
    const std::string tty = session_->Tmux({"display-message", "-p", "#{pane_tty}"});
    ASSERT_TRUE(WaitUntil([&] {
      const std::string modes = RunCommand({"stty", "-F", tty.substr(0, tty.size() - 1), "-a"}).output;
      return modes.find(" icanon") != std::string::npos;
    }, 10000));
    Type(pasted);
  }
};

// Every pasted line stays a line of the data: the terminal's echo of the
// four lines, then the program's echo of what it read.
TEST_F(DataPaste, EveryPastedLineIsALineOfTheData) {
  PasteAtTheEmptyDataName("3 5\r2 3\r3 4\r4 5\r");
  ASSERT_TRUE(ShowsText("  3.:   4|  5")) << testing::PrintToString(Rows());
  const std::vector<std::string> page = {
      std::string(29, ' ') + "Porlanka -- beolvasás", "Adatfájl-név:", "3 5", "2 3", "3 4", "4 5",
      "N:3, H:5", "  1.:   2|  3", "  2.:   3|  4", "  3.:   4|  5"};
  auto rows = Rows();
  rows.resize(page.size() + 1);
  for (std::size_t row = 0; row < page.size(); ++row) EXPECT_EQ(rows[row], page[row]) << row;
  EXPECT_EQ(rows[page.size()], "");  // no cursor report shown
  WriteResult("eredm.txt");
  ASSERT_TRUE(ShowsText("Maximális érték:7"));
  Press("y");
  EXPECT_EQ(ExitCode(), 0);
  EXPECT_EQ(dir_.Read("eredm.txt"), kResult);
}

// Ctrl-Z in the terminal's line mode is no suspend but a byte of the line:
// the end of the data, as in any text file.
TEST_F(DataPaste, CtrlZInTheDataEndsIt) {
  PasteAtTheEmptyDataName("2 5\r2 3\r\x1a\r");
  ASSERT_TRUE(ShowsText("  2.:   0|  0")) << testing::PrintToString(Rows());
  WriteResult("eredm.txt");
  ASSERT_TRUE(ShowsText("Maximális érték:3"));
  Press("y");
  EXPECT_EQ(ExitCode(), 0);
  EXPECT_EQ(dir_.Read("eredm.txt"), "1\r\n1 \r\n3\r\n");
}

// The rest of the run pasted with the data: what follows the data's lines
// stays keys for the key waits and the result prompt, Enter included.
TEST_F(DataPaste, KeysPastedBehindTheDataStayKeys) {
  PasteAtTheEmptyDataName("3 5\r2 3\r3 4\r4 5\rxeredm.txt\ry");
  EXPECT_EQ(ExitCode(), 0) << testing::PrintToString(Rows());
  EXPECT_EQ(dir_.Read("eredm.txt"), kResult);
  const std::vector<std::string> page = {std::string(31, ' ') + "Porlanka -- kiírás",
                                         "Kimeneti fájl neve:eredm.txt", "Db:2", "  1.:2", "  2.:1",
                                         "Maximális érték:7"};
  const auto rows = Rows();
  for (std::size_t row = 0; row < page.size(); ++row) EXPECT_EQ(rows[row], page[row]) << row;
}

// Stopped by SIGSTOP, which nothing can catch, while the name is typed; a
// shell meanwhile sets its own modes and writes over the page. SIGCONT: the
// program takes its key mode again and draws the page anew, with the typed
// part of the name and the cursor where they were.
TEST_F(ProgramOnTerminal, ContinueTakesTheTerminalAgainAndDrawsThePage) {
  dir_.Write("adat.txt", kExample);
  PtySession pty;
  Start(pty);
  ASSERT_TRUE(pty.WaitForOutput("Adatfájl-név:"));
  pty.Type("ad");
  ASSERT_TRUE(pty.WaitForOutput("d", pty.Output().find("Adatfájl-név:")));
  const std::string keyModes = pty.Modes();
  pty.Signal(SIGSTOP);
  const std::string pid = std::to_string(pty.Pid());
  ASSERT_TRUE(WaitUntil([&] { return Stopped(pid); }, 10000));
  pty.SetModes(pty.ModesAsFound());
  VtEmulator screen(80, 25);
  screen.Feed(pty.Output());
  screen.Feed("\r\n[1]+  Stopped\r\n$ fg\r\n");
  const std::size_t continued = pty.Output().size();
  pty.Signal(SIGCONT);
  ASSERT_TRUE(WaitUntil([&] { return pty.Modes() == keyModes; }, 10000));
  pty.Type("at.txt\r");
  ASSERT_TRUE(pty.WaitForOutput("4|  5", continued));
  screen.Feed(pty.Output().substr(continued));
  std::vector<std::string> page = test_support::kReadingPage;
  page.push_back("");  // and nothing below it
  for (std::size_t row = 0; row < page.size(); ++row) {
    EXPECT_EQ(ShownText(screen.RowText(static_cast<int>(row) + 1)), page[row]) << row;
  }
  EndTheExample(pty);
  EXPECT_EQ(pty.Modes(), pty.ModesAsFound());
}

// Made smaller and then larger than the page, the terminal shows the page
// again and, outside it, blanks in its default colours only: libvterm, like
// st, fills a grown area in the colours last set (the page's, which stay
// set at a key wait).
TEST_F(ProgramOnTerminal, CellsOutsideThePageAreBlankInDefaultColoursAfterAResize) {
  dir_.Write("adat.txt", kExample);
  PtySession pty(80, 25);
  Start(pty);
  VtEmulator screen(80, 25);
  std::size_t fed = 0;
  const auto shows = [&](const std::function<bool()>& condition) {
    return WaitUntil(
        [&] {
          const std::string& output = pty.Output();
          screen.Feed(std::string_view(output).substr(fed));
          fed = output.size();
          return condition();
        },
        10000);
  };
  const auto rowShows = [&](int row, const std::string& text) {
    return ShownText(screen.RowText(row)) == text;
  };
  ASSERT_TRUE(pty.WaitForOutput("Adatfájl-név:"));
  pty.Type("adat.txt\r");
  ASSERT_TRUE(shows([&] { return rowShows(6, "  3.:   4|  5"); }));
  screen.Resize(80, 5);
  pty.Resize(80, 5);
  ASSERT_TRUE(shows([&] { return rowShows(5, "  2.:   3|  4"); }));
  screen.Resize(100, 30);
  pty.Resize(100, 30);
  const auto outsideIsBlank = [&] {
    for (int row = 1; row <= 30; ++row) {
      for (int col = row > 25 ? 1 : 81; col <= 100; ++col) {
        const VtEmulator::Cell cell = screen.At(col, row);
        if (cell.glyph != U' ' || cell.foreground != -1 || cell.background != -1) return false;
      }
    }
    return true;
  };
  EXPECT_TRUE(shows([&] {
    return rowShows(1, std::string(29, ' ') + "Porlanka -- beolvasás") &&
           rowShows(6, "  3.:   4|  5") && rowShows(8, "") && outsideIsBlank();
  })) << testing::PrintToString(ShownRows([&] {
    std::vector<std::string> rows;
    for (int row = 1; row <= 30; ++row) rows.push_back(screen.RowText(row));
    return rows;
  }()));
  EndTheExample(pty);
}

// Every signal whose default action ends the process ends it by that signal
// with the terminal's modes as they were.
TEST_F(ProgramOnTerminal, EveryTerminatingSignalGivesTheTerminalBack) {
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  const int kSignals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGTRAP, SIGABRT, SIGUSR1, SIGUSR2,
                          SIGALRM, SIGTERM,   SIGXCPU, SIGVTALRM, SIGPROF, SIGIO, SIGSYS,
                          SIGPWR,  SIGRTMIN, SIGRTMAX};
  for (const int signal : kSignals) {
    SCOPED_TRACE(signal);
    PtySession pty;
    Start(pty);
    ASSERT_TRUE(pty.WaitForOutput("Adatfájl-név:"));
    pty.Signal(signal);
    const int status = pty.WaitForExit();
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(pty.Modes(), pty.ModesAsFound());
  }
}

// A whole run on a kitty-protocol terminal, every key pressed and released:
// the release of the last key, sent before the terminal saw the flags popped,
// is taken with the answer to the query behind the pop, so nothing reaches
// the shell's input or its echo. A terminal that never answered is asked
// nothing on the way out.
TEST_F(ProgramOnTerminal, LastKeyReleaseIsTakenBeforeTheModesGoBack) {
  dir_.Write("adat.txt", kExample);
  for (const bool speaksKitty : {true, false}) {
    SCOPED_TRACE(speaksKitty ? "kitty" : "silent");
    PtySession pty;
    Start(pty);
    ASSERT_TRUE(pty.WaitForOutput(kitty::kAttributesQuery));
    if (speaksKitty) {
      pty.Type(kitty::kProbeAnswer);
      ASSERT_TRUE(pty.WaitForOutput(kitty::kPush));
    }
    auto typed = [&](const std::string& keys) { return speaksKitty ? kitty::Typed(keys) : keys; };
    ASSERT_TRUE(pty.WaitForOutput("Adatfájl-név:"));
    pty.Type(typed("adat.txt\r"));
    ASSERT_TRUE(pty.WaitForOutput("4|  5"));
    pty.Type(typed("x"));
    ASSERT_TRUE(pty.WaitForOutput("Kimeneti fájl neve:"));
    pty.Type(typed("eredm.txt\r"));
    ASSERT_TRUE(pty.WaitForOutput("Maximális érték:7"));
    const std::size_t lastKey = pty.Output().size();
    pty.Type(speaksKitty ? kitty::Press('y') : "y");
    if (speaksKitty) {
      ASSERT_TRUE(pty.WaitForOutput(kitty::kPop, lastKey));
      pty.Type(kitty::Release('y'));
      ASSERT_TRUE(pty.WaitForOutput(kitty::kAttributesQuery, lastKey));
      pty.Type(kitty::kAttributesAnswer);
    }
    const int status = pty.WaitForExit();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(pty.Modes(), pty.ModesAsFound());
    EXPECT_EQ(pty.PendingInput(), 0);
    const std::string end = pty.Output().substr(lastKey);
    EXPECT_EQ(end.find("[121"), std::string::npos) << end;  // no echo of the release
    if (!speaksKitty) {
      EXPECT_EQ(end.find(kitty::kAttributesQuery), std::string::npos);
    }
    EXPECT_EQ(dir_.Read("eredm.txt"), kResult);
  }
}

}  // namespace
