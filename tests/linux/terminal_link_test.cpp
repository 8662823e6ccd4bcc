// The terminal link's self-pipe is made at the pump's first wait, not at
// the start: a resize or a continue that comes before it still reaches the
// pump.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include "runtime/platform/linux/terminal/terminal_link.h"

namespace {

TEST(TerminalLink, SignalsBeforeTheSelfPipeReachThePump) {
  namespace link = platform::terminal;
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  ASSERT_TRUE(link::OpenLink(slave, slave));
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

}  // namespace
