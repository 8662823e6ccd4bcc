// The empty data-file name on a terminal: the data typed in the terminal's
// own line mode, whose echo the program follows. On a terminal smaller than
// the page, with a typed row the terminal erased, and with a character cut
// between two reads of a long line.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/linux/command.h"
#include "tests/support/linux/program_run.h"
#include "tests/support/linux/pty_session.h"
#include "tests/support/linux/tty_state.h"
#include "tests/support/linux/vt_emulator.h"

namespace {

using test_support::Canonical;
using test_support::ProgramOnTerminal;
using test_support::ProgramRun;
using test_support::PtySession;
using test_support::TmuxSession;
using test_support::VtEmulator;
using test_support::WaitUntil;

using test_support::kPrompt;

// Enter alone at the data prompt; the terminal is then in its line mode.
void EmptyDataName(PtySession& pty) {
  ASSERT_TRUE(pty.WaitForOutput(kPrompt));
  pty.Type("\r");
  ASSERT_TRUE(WaitUntil([&] { return Canonical(pty.Modes()); }, 10000));
}

// The pane's terminal in its own line mode (the data line is read).
bool WaitForLineMode(const TmuxSession& session) {
  std::string tty = session.Tmux({"display-message", "-p", "#{pane_tty}"});
  tty.pop_back();  // the line end
  return WaitUntil(
      [&] { return Canonical(test_support::RunCommand({"stty", "-F", tty, "-g"}).output); }, 10000);
}

// The terminal smaller than the page, the data prompt below its last row:
// the echo of each data line, and the terminal's own scroll at its bottom
// row, are followed into the page's rows, so the page grown back whole has
// every line where it was typed and the echo rows below them.
TEST_F(ProgramRun, DataLinesEchoIntoTheirRowsOnASmallerTerminal) {
  Start();
  std::vector<std::string> page = {std::string(29, ' ') + "Porlanka -- beolvasás"};
  for (int k = 1; k <= 10; ++k) {
    const std::string wrong = "rossz" + std::to_string(k);
    ReadData(wrong, kPrompt + wrong);
    page.push_back(kPrompt + wrong);
  }
  session_->Resize(60, 8);
  ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 8 && Rows()[6] == kPrompt + "rossz10"; },
                        10000))
      << testing::PrintToString(Rows());
  Press("Enter");
  ASSERT_TRUE(WaitForLineMode(*session_));
  Type("3 5\r2 3\r3 4\r4 5\r");
  ASSERT_TRUE(ShowsText("  3.:   4|  5")) << testing::PrintToString(Rows());
  page.insert(page.end(), {kPrompt, "3 5", "2 3", "3 4", "4 5", "N:3, H:5", "  1.:   2|  3",
                           "  2.:   3|  4", "  3.:   4|  5"});
  const std::vector<std::string> lastRows(page.end() - 7, page.end());
  auto shown = Rows();
  shown.resize(7);
  EXPECT_EQ(shown, lastRows);
  // tmux brings back the rows the terminal scrolled off at once; the page is
  // whole only once the program has drawn it.
  session_->Resize(80, 25);
  std::vector<std::string> grown;
  WaitUntil([&] {
    grown = Rows();
    grown.resize(page.size());
    return grown == page;
  }, 10000);
  EXPECT_EQ(grown, page);
  Press("x");
  ASSERT_TRUE(ShowsText("Kimeneti fájl neve:"));
  Type("eredm.txt");
  Press("Enter");
  ASSERT_TRUE(ShowsText("Maximális érték:7"));
  Press("y");
  EXPECT_EQ(ExitCode(), 0);
}

// A terminal smaller than 80 x 25 from the start: the page is its size, so
// the echo's line feed on its bottom row scrolls the page as the program's
// own line ends do, and no row of the data is lost.
TEST_F(ProgramRun, DataLinesScrollThePageOfASmallTerminalFromTheStart) {
  Start(60, 8);
  std::vector<std::string> page = {std::string(29, ' ') + "Porlanka -- beolvasás"};
  for (int k = 1; k <= 5; ++k) {
    const std::string wrong = "rossz" + std::to_string(k);
    ReadData(wrong, kPrompt + wrong);
    page.push_back(kPrompt + wrong);
  }
  ASSERT_TRUE(WaitUntil([&] { return Rows()[6] == kPrompt; }, 10000))
      << testing::PrintToString(Rows());
  Press("Enter");
  ASSERT_TRUE(WaitForLineMode(*session_));
  Type("3 5\r2 3\r3 4\r4 5\r");
  ASSERT_TRUE(ShowsText("  3.:   4|  5")) << testing::PrintToString(Rows());
  page.insert(page.end(), {kPrompt, "3 5", "2 3", "3 4", "4 5", "N:3, H:5", "  1.:   2|  3",
                           "  2.:   3|  4", "  3.:   4|  5", ""});
  EXPECT_EQ(Rows(), std::vector<std::string>(page.end() - 8, page.end()));
}

// A data line typed with a mistake that the terminal erases (Backspace in
// its line mode: its echo writes blanks in its default colours over the
// page): once the line is read, the rest of that row shows the page's
// colours again, and only the typed text stays in the terminal's own.
TEST_F(ProgramOnTerminal, RowErasedByTheTerminalKeepsThePageColoursPastTheText) {
  PtySession pty;
  Start(pty);
  EmptyDataName(pty);
  pty.Type("3 5xyz\x7f\x7f\x7f\r2 3\r3 4\r4 5\r");
  ASSERT_TRUE(pty.WaitForOutput("4|  5"));
  VtEmulator screen(80, 25);
  screen.Feed(pty.Output());
  const int page = screen.At(1, 1).background;
  ASSERT_NE(page, -1);
  EXPECT_EQ(screen.RowText(3).substr(0, 4), "3 5 ");
  for (int col = 1; col <= 3; ++col) EXPECT_EQ(screen.At(col, 3).background, -1) << col;
  for (int col = 4; col <= 80; ++col) EXPECT_EQ(screen.At(col, 3).background, page) << col;
  pty.Signal(SIGTERM);
  pty.WaitForExit();
}

// A data line longer than a read of standard input hands out (the text
// layer's buffer of 256 bytes) with a UTF-8 character across the cut: the
// character is whole in the next read. Here "é" right after a number, so
// that the number is malformed (106) only if the character arrives.
TEST_F(ProgramOnTerminal, CharacterCutBetweenTwoReadsOfADataLine) {
  const struct {
    const char* what;
    std::string line;
  } kLines[] = {
      {"short line", "3 5\xc3\xa9\r"},
      {"é across the 256th byte", "3" + std::string(253, ' ') + "5\xc3\xa9\r"},
  };
  for (const auto& c : kLines) {
    SCOPED_TRACE(c.what);
    PtySession pty;
    Start(pty);
    EmptyDataName(pty);
    pty.Type(c.line);
    const int status = pty.WaitForExit();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 106);
  }
}

// A data line comes to the text layer whole whatever it holds: a character
// that code page 852 lacks is left out, and nothing stands in its place; a
// line longer than a text file's buffer comes in buffers, none overfilled.
TEST_F(ProgramOnTerminal, ADataLineComesWholeWhateverItHolds) {
  const struct {
    const char* what;
    std::string typed;
  } kCases[] = {
      {"a euro sign before a 3", "3 5\r2 \xe2\x82\xac" "3\r3 4\r4 5\r"},
      {"300 blanks after the first line's numbers", "3 5" + std::string(300, ' ') + "\r2 3\r3 4\r4 5\r"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    PtySession pty;
    Start(pty);
    EmptyDataName(pty);
    pty.Type(c.typed);
    ASSERT_TRUE(WaitUntil([&] { return !Canonical(pty.Modes()); }, 10000));
    EndTheExample(pty);
  }
}

// A key typed behind the data while the terminal still reads lines is
// echoed by the terminal: the page is drawn again over the echo instead of
// asking the terminal where its cursor went, and the key is the reading
// page's key.
TEST_F(ProgramOnTerminal, AKeyTypedBehindTheDataDrawsThePageAgain) {
  PtySession pty;
  Start(pty);
  EmptyDataName(pty);
  const std::size_t from = pty.Output().size();
  pty.Type("3 5\r2 3\r3 4\r4 5\rx");
  ASSERT_TRUE(pty.WaitForOutput("Kimeneti f", from));
  EXPECT_EQ(pty.Output().find("\x1b[6n", from), std::string::npos) << "the cursor asked for";
  pty.Type("eredm.txt\ry");
  test_support::ExpectEndsWith(pty, 0);
  EXPECT_EQ(dir_.Read("eredm.txt"), test_support::kResult);
}

}  // namespace
