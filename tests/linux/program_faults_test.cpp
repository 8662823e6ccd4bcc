// The whole program when the platform fails under it or the input is
// hostile: a full disk and a pipe nobody reads as the result file, the
// terminal hung up or resized under a line input, a paste far longer than a
// line, and keys typed before the page asks for them.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/linux/command.h"
#include "tests/support/linux/program_run.h"
#include "tests/support/linux/pty_session.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/linux/vt_emulator.h"

namespace {

using test_support::kExample;
using test_support::kProgram;
using test_support::ProgramOnTerminal;
using test_support::PtySession;
using test_support::VtEmulator;
using test_support::WaitUntil;
using test_support::AfterAddress;
using test_support::LineOf;
using test_support::ScratchDir;
using test_support::ShownText;

using test_support::kProgramSource;
using test_support::kPrompt;

using test_support::Blanks;

using test_support::kReadingPage;
using test_support::kResultPage;

class ProgramFaults : public test_support::ProgramRun {
 protected:
  // The first rows of the screen, each cut to the page's 80 columns.
  std::vector<std::string> PageRows(std::size_t count) const {
    const auto cells = session_->StyledScreen();
    std::vector<std::string> rows;
    for (std::size_t row = 0; row < count && row < cells.size(); ++row) {
      std::string text;
      for (std::size_t col = 0; col < 80 && col < cells[row].size(); ++col) {
        text += cells[row][col].glyph;
      }
      rows.push_back(ShownText(std::move(text)));
    }
    return rows;
  }
  bool ShowsPage(const std::vector<std::string>& page) const {
    return WaitUntil([&] { return PageRows(page.size()) == page; }, 10000);
  }
};

TEST_F(ProgramFaults, FullDiskStopsWith101AtTheFirstLineEnd) {
  dir_.Write("adat.txt", kExample);
  Start();
  ReadData("adat.txt", "  3.:   4|  5");
  WriteResult("/dev/full");  // a character device: every line end goes out at once
  ASSERT_TRUE(WaitUntil([&] { return MessageRows().size() == 4; }, 10000))
      << testing::PrintToString(Rows());
  EXPECT_EQ(ExitCode(), 101);
  const auto message = MessageRows();
  ASSERT_EQ(AfterAddress(message[0], "Runtime error 101 at "), "") << message[0];
  const int checkLine = LineOf(kProgramSource, "rt::EndLine(F);") + 1;
  EXPECT_EQ(message[1], "  $" + message[0].substr(22, 8) + "  KIIRAS,  line " + std::to_string(checkLine) +
                            " of Porlanka_V2_DP");
  EXPECT_TRUE(message[2].ends_with("  main,  line " +
                                   std::to_string(LineOf(kProgramSource, "  Kiiras();")) +
                                   " of Porlanka_V2_DP"))
      << message[2];
  EXPECT_EQ(AfterAddress(message[3], "  "), "") << message[3];
  // Nothing after the failed line end ran: no row of the result on the page.
  for (const auto& row : Rows()) EXPECT_EQ(row.find("Db:"), std::string::npos);
}

// Standard output a pipe whose reader has gone before the program starts
// (the pages stay on the terminal): the result written there fails with 101,
// and SIGPIPE, at its default disposition, does not end the program.
TEST_F(ProgramFaults, ClosedPipeAsTheResultStopsWith101) {
  dir_.Write("adat.txt", kExample);
  Start(80, 25, " >&4 4>&-",
        "mkfifo cso && { true < cso & exec 4> cso; wait $!; } && env --default-signal=PIPE ");
  ReadData("adat.txt", "  3.:   4|  5");
  WriteResult("");
  EXPECT_EQ(ExitCode(), 101);
  // The result lines went to the pipe, not between the page rows.
  const std::vector<std::string> page = {Blanks(31) + "Porlanka -- kiírás", "Kimeneti fájl neve:",
                                         "Db:2", "  1.:2", "  2.:1", "Maximális érték:7"};
  EXPECT_TRUE(ShowsPage(page)) << testing::PrintToString(Rows());
}

// The terminal shrinks below the page while the name is typed (the rest of
// the name, two more characters and their deletion land beyond what it
// shows) and grows past it; later it shrinks at the key wait between the
// pages and grows back at the last key wait. Each time the program draws
// what the terminal can show at once, and each page is whole afterwards.
TEST_F(ProgramFaults, ResizeUnderTheLineInputAndBetweenThePagesKeepsThePages) {
  dir_.Write("adat.txt", kExample);
  Start();
  ASSERT_TRUE(ShowsText(kPrompt));
  Type("ad");
  ASSERT_TRUE(ShowsText(kPrompt + "ad"));
  session_->Resize(16, 8);
  ASSERT_TRUE(ShowsPage({"", kPrompt + "ad", "", "", "", "", "", ""})) << testing::PrintToString(Rows());
  Type("at.txtXY");
  Press("BSpace");
  Press("BSpace");
  session_->Resize(100, 30);
  ASSERT_TRUE(ShowsPage({kReadingPage[0], kReadingPage[1]})) << testing::PrintToString(Rows());
  Press("Enter");
  EXPECT_TRUE(ShowsPage(kReadingPage)) << testing::PrintToString(Rows());

  session_->Resize(30, 10);
  ASSERT_TRUE(ShowsPage({Blanks(29) + "P", kReadingPage[1], kReadingPage[2], kReadingPage[3],
                         kReadingPage[4], kReadingPage[5]}))
      << testing::PrintToString(Rows());
  Press("x");
  ASSERT_TRUE(ShowsText("Kimeneti fájl neve:"));
  Type("eredm.txt");
  Press("Enter");
  ASSERT_TRUE(ShowsText("Maximális érték:7"));
  session_->Resize(80, 25);
  EXPECT_TRUE(ShowsPage(kResultPage)) << testing::PrintToString(Rows());
  Press("y");
  EXPECT_EQ(ExitCode(), 0);
  EXPECT_EQ(dir_.Read("eredm.txt"), "2\r\n2 1 \r\n7\r\n");
}

// A terminal smaller than the page while the prompt stands below its last
// row and the name typed runs past its right edge: the terminal shows the
// part of the page that ends at the cursor, so the prompt and every typed
// character are in sight, the cursor after the last. Grown again, the
// terminal shows the whole page.
TEST_F(ProgramFaults, SmallerTerminalShowsThePartOfThePageThatHoldsTheCursor) {
  dir_.Write("adat.txt", kExample);
  Start();
  std::vector<std::string> page = {kReadingPage[0]};
  for (int k = 1; k <= 10; ++k) {
    const std::string wrong = "rossz" + std::to_string(k);
    ReadData(wrong, kPrompt + wrong);
    page.push_back(kPrompt + wrong);
  }
  ASSERT_TRUE(ShowsPage(page));
  session_->Resize(60, 8);
  std::string name;
  while (name.size() < 48) name += "./";
  name += "adat.txt";  // the cursor after it: column 70 of the page
  Type(name);
  // Columns 11 to 70 of the page's rows 5 to 12; "év:" ends the prompt.
  ASSERT_TRUE(WaitUntil([&] { return Rows()[7] == "év:" + name; }, 10000))
      << testing::PrintToString(Rows());
  EXPECT_EQ(Rows()[6], "év:rossz10");
  EXPECT_EQ(session_->Tmux({"display-message", "-p", "#{cursor_x},#{cursor_y}"}), "59,7\n");
  Press("Enter");
  ASSERT_TRUE(ShowsText(kReadingPage[5]));
  session_->Resize(80, 25);
  page.push_back(kPrompt + name);
  page.insert(page.end(), kReadingPage.begin() + 2, kReadingPage.end());
  EXPECT_TRUE(ShowsPage(page)) << testing::PrintToString(Rows());
}

// The result written to standard output (the empty result-file name) on a
// terminal smaller than the page, so that its line ends fall on the
// terminal's bottom row: they move the view down the page, as a terminal of
// the page's size moves down a row. Grown back, the page is as written on a
// full-size terminal, title and prompt in their rows.
TEST_F(ProgramFaults, ResultOnStandardOutputOfASmallerTerminalKeepsThePage) {
  dir_.Write("adat.txt", kExample);
  Start();
  ReadData("adat.txt", "  3.:   4|  5");
  session_->Resize(60, 4);
  ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 4; }, 10000));
  WriteResult("");
  ASSERT_TRUE(ShowsText("Maximális érték:7"));
  session_->Resize(80, 25);
  // The console's rows with the result lines of standard output between them.
  EXPECT_TRUE(ShowsPage({Blanks(31) + "Porlanka -- kiírás", "Kimeneti fájl neve:", "2", "Db:2",
                         "  1.:2", "2   2.:1", "1", "Maximális érték:7", "7", ""}))
      << testing::PrintToString(Rows());
  Press("y");
  EXPECT_EQ(ExitCode(), 0);
}

// 10 000 bytes pasted at the prompt: the first 254 are the line, the rest
// are dropped, not kept for later reads. The 254 bytes name the data file,
// so one byte more or less would not open it.
TEST_F(ProgramFaults, LongPasteKeepsTheFirst254Bytes) {
  dir_.Write("adat.txt", kExample);
  std::string kept;
  while (kept.size() < 254 - 8) kept += "./";
  kept += "adat.txt";
  ASSERT_EQ(kept.size(), 254u);
  Start();
  ASSERT_TRUE(ShowsText(kPrompt));
  Type(kept + std::string(10000 - kept.size(), 'x'));
  Press("Enter");
  ASSERT_TRUE(ShowsText("  3.:   4|  5")) << testing::PrintToString(Rows());
  // The echo: the prompt and the 254 bytes, wrapped at the page's right edge.
  const std::vector<std::string> echo = {kPrompt + kept.substr(0, 80 - 13), kept.substr(67, 80),
                                         kept.substr(147, 80), kept.substr(227), "N:3, H:5"};
  const auto rows = Rows();
  for (std::size_t row = 0; row < echo.size(); ++row) EXPECT_EQ(rows[row + 1], echo[row]);
  // A byte of the paste still queued would end the key wait and start the name.
  WriteResult("eredm.txt");
  EXPECT_TRUE(ShowsPage(kResultPage)) << testing::PrintToString(Rows());
}

// Line mode (no terminal) with a standard output that refuses every write:
// a pipe whose reader has gone, or a closed descriptor. The pages are dropped
// and the run goes on, so a named result file is written in full; the result
// written there itself (the empty name) is a failed write, 101.
TEST(ProgramWithoutTerminal, RefusedStandardOutputDropsThePagesAndFailsTheResult) {
  using test_support::OutputEnd;
  const struct {
    const char* what;
    OutputEnd output;
    std::string resultName;
    int exitCode;
  } kCases[] = {
      {"pages into a dead pipe", OutputEnd::ReaderGone, "eredm.txt", 0},
      {"result into a dead pipe", OutputEnd::ReaderGone, "", 101},
      {"pages to a closed output", OutputEnd::Closed, "eredm.txt", 0},
      {"result to a closed output", OutputEnd::Closed, "", 101},
  };
  for (const auto& run : kCases) {
    SCOPED_TRACE(run.what);
    ScratchDir dir;
    dir.Write("adat.txt", kExample);
    dir.Write("eredm.txt", "régi");
    const test_support::ChildResult result = test_support::RunWithoutTerminal(
        {kProgram}, "adat.txt\n\n" + run.resultName + "\n\n", run.output, dir.path());
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitCode, run.exitCode);
    EXPECT_EQ(dir.Read("eredm.txt"), run.resultName.empty() ? "régi" : "2\r\n2 1 \r\n7\r\n");
  }
}

// A hangup while the name is typed: a SIGHUP with the terminal still there,
// the terminal gone (its master closed), and the terminal gone while SIGHUP
// is blocked, so that only the hung-up input tells. Each time the program
// ends at once, using little CPU on the way; where the terminal is still
// there, its modes are as before.
TEST_F(ProgramOnTerminal, HangupDuringTheLineInputEndsTheRunAtOnce) {
  enum class Way { Signal, CloseMaster, CloseMasterSignalBlocked };
  const struct {
    const char* what;
    Way way;
  } kWays[] = {{"SIGHUP", Way::Signal},
               {"master closed", Way::CloseMaster},
               {"master closed, SIGHUP blocked", Way::CloseMasterSignalBlocked}};
  for (const auto& hangup : kWays) {
    SCOPED_TRACE(hangup.what);
    PtySession pty;
    sigset_t hup, old;
    sigemptyset(&hup);
    sigaddset(&hup, SIGHUP);
    if (hangup.way == Way::CloseMasterSignalBlocked) sigprocmask(SIG_BLOCK, &hup, &old);
    Start(pty);
    if (hangup.way == Way::CloseMasterSignalBlocked) sigprocmask(SIG_SETMASK, &old, nullptr);
    ASSERT_TRUE(pty.WaitForOutput(kPrompt));
    pty.Type("ad");
    ASSERT_TRUE(pty.WaitForOutput("d", pty.Output().find(kPrompt) + kPrompt.size()));
    if (hangup.way == Way::Signal) {
      pty.Signal(SIGHUP);
    } else {
      pty.HangUp();
    }
    const int status = pty.WaitForExit(2000);
    ASSERT_NE(status, -1) << "still running after 2 s";
    EXPECT_LT(pty.CpuMs(), 100.0);
    if (hangup.way == Way::CloseMasterSignalBlocked) {
      EXPECT_TRUE(WIFEXITED(status));
    } else {
      ASSERT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(WTERMSIG(status), SIGHUP);
    }
    if (hangup.way == Way::Signal) {
      EXPECT_EQ(pty.Modes(), pty.ModesAsFound());
    }
  }
}

// Every key of the run typed at once during the pause before the reading
// page (the program has started, the prompt is not there yet): they reach
// the prompts and the key waits in the order typed.
TEST_F(ProgramOnTerminal, KeysTypedDuringThePauseArriveInOrder) {
  dir_.Write("adat.txt", kExample);
  PtySession pty;
  Start(pty);
  ASSERT_TRUE(pty.WaitForOutput("\x1b[c"));  // the console has started
  pty.Type("adat.txt\rxeredm.txt\ry");
  const int status = pty.WaitForExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(dir_.Read("eredm.txt"), "2\r\n2 1 \r\n7\r\n");
  const auto rows = ScreenRows(pty);
  for (std::size_t row = 0; row < kResultPage.size(); ++row) EXPECT_EQ(rows[row], kResultPage[row]);
}

// The result refused on a terminal: the empty name with standard output
// closed (the terminal that the program opens itself must not take its
// descriptor), and a result file past the size limit (ulimit -f 0, whose
// SIGXFSZ must not end the program). Both stop with 101 at the result's
// write; the page never gets the result's lines, and the terminal's modes
// are as before.
TEST_F(ProgramOnTerminal, RefusedResultStopsWith101AndGivesTheTerminalBack) {
  const struct {
    const char* what;
    const char* before;
    const char* redirection;
    std::string resultName;
    bool messageShown;  // the message goes to standard output
  } kCases[] = {
      {"standard output closed", "", " >&-", "", false},
      {"file size limit 0", "ulimit -f 0 && ", "", "eredm.txt", true},
  };
  dir_.Write("adat.txt", kExample);
  for (const auto& run : kCases) {
    SCOPED_TRACE(run.what);
    PtySession pty;
    Start(pty, run.before, run.redirection);
    ASSERT_TRUE(pty.WaitForOutput("\x1b[c"));  // the console has started
    pty.Type("adat.txt\rx" + run.resultName + "\r");
    const int status = pty.WaitForExit();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 101);
    EXPECT_EQ(pty.Modes(), pty.ModesAsFound());
    const auto rows = ScreenRows(pty);
    const std::vector<std::string> page = {Blanks(31) + "Porlanka -- kiírás",
                                           "Kimeneti fájl neve:" + run.resultName, "Db:2",
                                           "  1.:2", "  2.:1", "Maximális érték:7"};
    for (std::size_t row = 0; row < page.size(); ++row) EXPECT_EQ(rows[row], page[row]);
    EXPECT_EQ(rows[page.size()].rfind("Runtime error 101 at $", 0) == 0, run.messageShown)
        << rows[page.size()];
    if (!run.resultName.empty()) {
      EXPECT_EQ(dir_.Size(run.resultName), 0);
    }
  }
}

}  // namespace
