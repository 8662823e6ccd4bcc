// The terminal link's self-pipe is made at the pump's first wait, not at
// the start: a resize or a continue that comes before it still reaches the
// pump. The console watches resizes from its first drawing on: one before
// that is taken there. What is written to standard output on the terminal
// goes where the terminal puts it: a row's last column leaves the cursor
// there until the next character. A window's scroll changes no cell of the
// terminal outside the window.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/platform/linux/terminal/terminal_console.h"
#include "runtime/platform/linux/terminal/terminal_link.h"
#include "tests/support/linux/vt_emulator.h"

namespace {

TEST(TerminalLink, SignalsBeforeTheSelfPipeReachThePump) {
  namespace link = platform::terminal;
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios found{};
  ASSERT_EQ(tcgetattr(slave, &found), 0);
  link::OpenLink(slave, slave, found);
  link::TakeKeyMode();
  raise(SIGWINCH);
  raise(SIGCONT);
  pollfd wake{link::WakeInput(), POLLIN, 0};
  ASSERT_EQ(poll(&wake, 1, 1000), 1);
  const link::Wakes wakes = link::TakeWakes();
  EXPECT_TRUE(wakes.resized);
  EXPECT_TRUE(wakes.continued);
  close(slave);
  close(master);
}

// An 80 x 25 pty in its modes as found (OPOST and ONLCR: a line feed
// returns) with the console on it, started. The pty is no controlling
// terminal of ours: its resize sends no SIGWINCH.
struct ConsoleOnAPty {
  ConsoleOnAPty() {
    winsize size{25, 80, 0, 0};
    EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
    termios found{};
    EXPECT_EQ(tcgetattr(slave, &found), 0);
    console.emplace(slave, slave, platform::terminal::TerminalHandles{true, true, false}, found);
    console->Start();
  }
  ~ConsoleOnAPty() {
    close(slave);
    close(master);
  }
  int master = -1;
  int slave = -1;
  std::optional<platform::terminal::TerminalConsole> console;
};

// Only the first drawing's own look at the size can see a resize before it.
TEST(TerminalLink, AResizeBeforeTheFirstDrawingIsTakenThere) {
  ConsoleOnAPty pty;
  EXPECT_EQ(pty.console->ScreenSize(), (platform::Point{80, 25}));
  const winsize size{30, 100, 0, 0};
  ASSERT_EQ(ioctl(pty.master, TIOCSWINSZ, &size), 0);
  pty.console->Flush();
  EXPECT_EQ(pty.console->ScreenSize(), (platform::Point{100, 30}));
}

TEST(TerminalLink, StandardOutputThatFillsARowWrapsOnlyWithTheNextCharacter) {
  ConsoleOnAPty pty;
  const std::string text = std::string(80, 'x') + "\ny";
  ASSERT_TRUE(pty.console->WriteStandardOutput(
      reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  EXPECT_EQ(pty.console->Cursor(), (platform::Point{2, 2}));
}

// What the console has sent to the pty since the last look, played on `screen`.
void PlayOutput(const ConsoleOnAPty& pty, test_support::VtEmulator& screen) {
  char bytes[4096];
  pollfd ready{pty.master, POLLIN, 0};
  while (poll(&ready, 1, 50) == 1) {
    const ssize_t got = read(pty.master, bytes, sizeof bytes);
    if (got <= 0) break;
    screen.Feed(std::string_view(bytes, static_cast<std::size_t>(got)));
  }
}

// The terminal scrolls whole rows of its own only for a window of whole rows
// that it shows as they stand: a window that reaches the right edge but not
// the left one, or one that lies above what a shrunk terminal shows, moves
// in the model and nothing beside it changes.
TEST(TerminalConsole, AWindowScrollLeavesEveryCellOutsideIt) {
  const struct {
    const char* what;
    int rows;  // of the terminal at the first drawing
    platform::Rect window;
    std::vector<std::string> shown;  // the terminal's first rows after the scroll
  } cases[] = {
      {"columns 2 to 80", 25, {2, 1, 80, 3}, {"A2", "B3", "C", "D4"}},
      {"rows above the view", 10, {1, 1, 80, 3}, {"K", "L", "M", "N"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ConsoleOnAPty pty;
    const winsize size{static_cast<unsigned short>(c.rows), 80, 0, 0};
    ASSERT_EQ(ioctl(pty.master, TIOCSWINSZ, &size), 0);
    // Column 1: A, B, C, ... down the 25 rows; column 2: 1, 2, 3, 4 in the first four.
    for (int row = 1; row <= 25; ++row) {
      const std::uint8_t letter = static_cast<std::uint8_t>('A' + row - 1);
      pty.console->WriteCells({1, row}, &letter, 1, 0x07);
      const std::uint8_t digit = static_cast<std::uint8_t>('0' + row);
      if (row <= 4) pty.console->WriteCells({2, row}, &digit, 1, 0x07);
    }
    pty.console->SetCursor({1, 20});  // a terminal of 10 rows shows rows 11 to 20
    pty.console->Flush();
    test_support::VtEmulator screen(80, c.rows, false);
    PlayOutput(pty, screen);
    pty.console->ScrollUp(c.window, 0x07);
    pty.console->Flush();
    PlayOutput(pty, screen);
    for (std::size_t row = 0; row < c.shown.size(); ++row) {
      const std::string text = screen.RowText(static_cast<int>(row) + 1);
      EXPECT_EQ(text.substr(0, text.find_last_not_of(' ') + 1), c.shown[row]) << row + 1;
    }
  }
}

}  // namespace
