// The terminal console in a real terminal emulator (tmux): what the screen
// shows, on the sizes that matter, and the keys as tmux sends them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/linux/command.h"
#include "tests/support/linux/terminal_demo.h"
#include "tests/support/linux/tmux_session.h"

namespace {

using test_support::DemoLog;
using test_support::TmuxSession;

using test_support::kTerminalDemo;

// SGR codes of the PC colours 0..15, foreground and background.
constexpr int kForeground[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
constexpr int kBrightBackground[8] = {100, 104, 102, 106, 101, 105, 103, 107};
constexpr int kGrey = 47;

std::string DemoCommand(const DemoLog& log, const std::string& options = "") {
  return kTerminalDemo + " " + log.Path() + " " + options;
}

class TerminalTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_F(TerminalTmux, PageCellsAndColours) {
  DemoLog log;
  TmuxSession tmux(80, 25, DemoCommand(log));
  ASSERT_TRUE(log.WaitForEvents(0));
  // The demo has written everything; tmux may still be drawing it.
  ASSERT_TRUE(tmux.WaitForText("after"));
  const auto screen = tmux.StyledScreen();
  auto cell = [&](int col, int row) { return screen[row - 1][col - 1]; };

  EXPECT_EQ(tmux.Text(30, 1, 21), "Porlanka -- beolvasás");
  EXPECT_EQ(cell(30, 1).foreground, 30);
  for (int col : {1, 29}) EXPECT_EQ(cell(col, 1).background, kGrey) << col;
  EXPECT_EQ(cell(80, 25).glyph, "Z");
  EXPECT_EQ(cell(1, 25).background, kGrey);
  for (int colour = 0; colour < 16; ++colour) {
    EXPECT_EQ(cell(1 + colour, 3).foreground, kForeground[colour]) << colour;
    EXPECT_EQ(cell(1 + colour, 3).background, kGrey) << colour;
  }
  for (int background = 0; background < 8; ++background) {
    EXPECT_EQ(cell(1 + background, 4).background, kBrightBackground[background]) << background;
    EXPECT_EQ(cell(1 + background, 4).foreground, 97) << background;
  }
  EXPECT_EQ(tmux.Text(1, 5, 42),
            "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂ áéíőű─│┌┐");

  // The narrow box scrolled up one; the marks beside it stayed.
  EXPECT_EQ(tmux.Text(40, 8, 22), "#L2                  #");
  EXPECT_EQ(tmux.Text(40, 10, 22), "#L4                  #");
  EXPECT_EQ(tmux.Text(40, 11, 22), "#                    #");
  EXPECT_EQ(cell(50, 11).background, 44);
  EXPECT_EQ(cell(61, 11).background, kGrey);

  // Text through the console stream: at the cursor, in the terminal's own
  // colours, and the page goes on where it ended.
  EXPECT_EQ(tmux.Text(1, 14, 12), "Plain text  ");
  EXPECT_EQ(cell(1, 14).foreground, -1);
  EXPECT_EQ(cell(1, 14).background, -1);
  EXPECT_EQ(cell(11, 14).background, -1);
  EXPECT_EQ(tmux.Text(1, 15, 5), "after");
  EXPECT_EQ(cell(1, 15).background, kGrey);
  EXPECT_EQ((std::vector<std::string>{"size 80x25", "console in 1 out 1", "cursor 1,15", "drawn"}),
            log.Lines());
  // After each operation the terminal's cursor is the console's.
  EXPECT_EQ(tmux.Tmux({"display-message", "-p", "#{cursor_x},#{cursor_y}"}), "0,14\n");

  // No alternate screen: the page stays after the end (tmux's own notice
  // of the end may push it up a row).
  tmux.SendKeys({"q"});
  ASSERT_TRUE(log.WaitForEvents(1));
  // tmux does not always write its notice into a dead pane; ask it instead.
  ASSERT_TRUE(test_support::WaitUntil(
      [&] { return tmux.Tmux({"list-panes", "-F", "#{pane_dead}"}) == "1\n"; }, 10000));
  EXPECT_TRUE(tmux.WaitForText("Plain text", 0));
  EXPECT_TRUE(tmux.WaitForText("#L4                  #", 0));
}

// The page window on three sizes: the top-left 80 x 25 where it fits,
// else the whole screen; what lies outside it is never touched, and
// scrolling it works whether it is the whole width or narrower.
TEST_F(TerminalTmux, PageWindowOnEachSizeAndItsScroll) {
  const struct {
    int cols, rows;
    int windowRows;
  } sizes[] = {{80, 25, 25}, {80, 24, 24}, {120, 40, 25}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.cols) + "x" + std::to_string(size.rows));
    DemoLog log;
    const std::string fill(static_cast<std::size_t>(size.cols * size.rows), 'x');
    TmuxSession tmux(size.cols, size.rows, "printf " + fill + "; exec " + DemoCommand(log));
    ASSERT_TRUE(log.WaitForEvents(0));
    ASSERT_TRUE(tmux.WaitForText("Z"));  // the page's last cell is on the screen
    EXPECT_EQ(log.Lines().front(),
              "size " + std::to_string(size.cols) + "x" + std::to_string(size.rows));
    EXPECT_EQ(tmux.Text(30, 1, 21), "Porlanka -- beolvasás");
    EXPECT_EQ(tmux.Text(80, size.windowRows, 1), "Z");

    tmux.SendKeys({"s"});
    tmux.SendKeys({"s"});
    ASSERT_TRUE(log.WaitForEvents(4));
    ASSERT_TRUE(test_support::WaitUntil(
        [&] { return tmux.Text(1, 1, 16) == "0123456789ABCDEF"; }, 10000));
    const auto screen = tmux.StyledScreen();
    EXPECT_EQ(tmux.Text(1, 1, 16), "0123456789ABCDEF");  // row 3 is now row 1
    EXPECT_EQ(tmux.Text(80, size.windowRows - 2, 1), "Z");
    // The rows scrolled in are blank in the page colour (tmux leaves blanks
    // erased at a row's end out of its capture; beside the x's they show).
    for (int row = size.windowRows - 1; row <= size.windowRows; ++row) {
      EXPECT_EQ(tmux.Text(1, row, 80), std::string(80, ' ')) << row;
      if (size.cols > 80) {
        EXPECT_TRUE(screen[row - 1][79].captured) << row;
      }
      for (int col = 1; col <= 80; ++col) {
        const auto& blank = screen[row - 1][col - 1];
        if (blank.captured) {
          EXPECT_EQ(blank.background, kGrey) << col << "," << row;
        }
      }
    }
    for (int row = 1; row <= size.rows; ++row) {
      const int from = row > size.windowRows ? 1 : 81;
      if (from > size.cols) continue;
      EXPECT_EQ(tmux.Text(from, row, size.cols - from + 1),
                std::string(static_cast<std::size_t>(size.cols - from + 1), 'x'))
          << row;
    }
  }
}

TEST_F(TerminalTmux, ResizeIsSeenAndThePageDrawnAgain) {
  DemoLog log;
  TmuxSession tmux(80, 25, DemoCommand(log));
  ASSERT_TRUE(log.WaitForEvents(0));
  tmux.Resize(100, 30);
  ASSERT_TRUE(log.WaitForLine("size 100x30"));
  ASSERT_TRUE(tmux.WaitForText("Porlanka -- beolvas"));
  EXPECT_EQ(tmux.Text(100, 30, 1), "Z");
  EXPECT_EQ(tmux.Text(80, 25, 1), "Z");
  EXPECT_EQ(tmux.Text(30, 1, 21), "Porlanka -- beolvasás");
}

// Standard input and output redirected: the page and the keys use the
// controlling terminal, and nothing of the page reaches the redirected output.
TEST_F(TerminalTmux, RedirectedStandardHandlesLeavePageAndKeysOnTheTerminal) {
  DemoLog log;
  DemoLog redirected;  // a file for the standard output
  TmuxSession tmux(80, 25, DemoCommand(log) + " < /dev/null > " + redirected.Path());
  ASSERT_TRUE(log.WaitForEvents(0));
  EXPECT_EQ(log.Lines()[1], "console in 0 out 0");
  ASSERT_TRUE(tmux.WaitForText("Porlanka -- beolvas"));
  EXPECT_EQ(tmux.Text(30, 1, 21), "Porlanka -- beolvasás");
  tmux.SendKeys({"a"});
  tmux.SendKeys({"q"});
  ASSERT_TRUE(log.WaitForEvents(2));
  EXPECT_EQ(log.Events(), (std::vector<std::string>{"key 1E 61", "key 10 71"}));
  EXPECT_EQ(test_support::ReadWholeFile(redirected.Path()), "");
}

// Keys as tmux sends them to a program: its own sequences for the editing
// and function keys, control bytes (the terminal's suspend and quit
// characters among them), UTF-8, and Esc alone after a pause.
TEST_F(TerminalTmux, KeysAsRealSequences) {
  DemoLog log;
  TmuxSession tmux(80, 25, DemoCommand(log));
  ASSERT_TRUE(log.WaitForEvents(0));
  const struct {
    std::vector<std::string> keys;
    std::string logged;
  } presses[] = {
      {{"Up"}, "key 48 00 Enh"},          {{"Down"}, "key 50 00 Enh"},
      {{"Left"}, "key 4B 00 Enh"},        {{"Right"}, "key 4D 00 Enh"},
      {{"Home"}, "key 47 00 Enh"},        {{"End"}, "key 4F 00 Enh"},
      {{"F1"}, "key 3B 00"},              {{"F12"}, "key 58 00"},
      {{"C-Up"}, "key 48 00 LCtrl Enh"},  {{"BSpace"}, "key 0E 08"},
      {{"Tab"}, "key 0F 09"},             {{"BTab"}, "key 0F 09 Shift"},
      {{"C-a"}, "key 1E 01 LCtrl"},       {{"-l", "é"}, "key 00 82"},
      {{"C-z"}, "key 2C 1A LCtrl"},       {{"C-\\"}, "key 2B 1C LCtrl"},
      {{"M-x"}, "key 2D 78 LAlt"},        {{"Escape"}, "key 01 1B"},
      {{"Enter"}, "key 1C 0D"},
  };
  std::vector<std::string> expected;
  for (const auto& press : presses) {
    tmux.SendKeys(press.keys);
    expected.push_back(press.logged);
    ASSERT_TRUE(log.WaitForEvents(expected.size())) << press.logged;
  }
  EXPECT_EQ(log.Events(), expected);
}

// Standard input read in the terminal's own line mode: the terminal echoes,
// the line comes as CP852, the cursor stands after the echo, and key mode is
// back afterwards.
TEST_F(TerminalTmux, LineInputInTheTerminalsOwnLineMode) {
  DemoLog log;
  TmuxSession tmux(80, 25, DemoCommand(log, "--line"));
  ASSERT_TRUE(tmux.WaitForText("Name:"));
  tmux.SendKeys({"-l", "héllo"});
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(log.WaitForEvents(2));
  EXPECT_EQ(log.Events(), (std::vector<std::string>{"line 68 82 6C 6C 6F 0A", "cursor 1,17"}));
  ASSERT_TRUE(tmux.WaitForText("X"));
  EXPECT_EQ(tmux.Text(1, 16, 11), "Name: héllo");
  EXPECT_EQ(tmux.Text(1, 17, 1), "X");
  const auto screen = tmux.StyledScreen();
  EXPECT_EQ(screen[15][0].background, kGrey);
  EXPECT_EQ(screen[15][7].background, -1);  // the echo in the terminal's colours

  tmux.SendKeys({"q"});
  ASSERT_TRUE(log.WaitForEvents(3));
  EXPECT_EQ(log.Events().back(), "key 10 71");
}

}  // namespace
