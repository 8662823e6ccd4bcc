// The terminal link's self-pipe is made at the pump's first wait, not at
// the start: a resize or a continue that comes before it still reaches the
// pump. The console watches resizes from its first drawing on: one before
// that is taken there. What is written to standard output on the terminal
// goes where the terminal puts it: a row's last column leaves the cursor
// there until the next character.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <signal.h>
#include <termios.h>

#include <optional>
#include <string>
#include <unistd.h>

#include "runtime/platform/linux/terminal/terminal_console.h"
#include "runtime/platform/linux/terminal/terminal_link.h"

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

}  // namespace
