// The terminal console in a pseudo-terminal that the test plays itself: the
// kitty keyboard protocol handshake and its keys, the terminal's modes given
// back on every way out, a terminal that answers nothing, keys typed before
// the start, and line mode when there is no terminal at all.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/linux/kitty_terminal.h"
#include "tests/support/linux/pty_session.h"
#include "tests/support/linux/terminal_demo.h"

namespace {

using test_support::DemoLog;
using test_support::PtySession;

using test_support::kTerminalDemo;
using test_support::kitty::kPop;
using test_support::kitty::kPush;

// Starts the demo and plays a kitty terminal: answers the query and waits
// until the demo has pushed its flags and stands in its key loop.
void StartWithKitty(PtySession& pty, const DemoLog& log, std::vector<std::string> options = {}) {
  std::vector<std::string> argv{kTerminalDemo, log.Path()};
  argv.insert(argv.end(), options.begin(), options.end());
  pty.Start(argv);
  ASSERT_TRUE(pty.WaitForOutput(test_support::kitty::kProbe));
  pty.Type(test_support::kitty::kProbeAnswer);
  ASSERT_TRUE(pty.WaitForOutput(kPush));
  ASSERT_TRUE(log.WaitForEvents(0));
}

TEST(TerminalPty, KittyKeysWithReleasesLoneModifiersAndAltNumberEntry) {
  PtySession pty;
  DemoLog log;
  StartWithKitty(pty, log);
  const struct {
    const char* sent;
    const char* logged;
  } keys[] = {
      {"\x1b[97;;97u", "key 1E 61"},
      {"\x1b[97;1:3u", "key up 1E 61"},
      {"\x1b[57441;2u", "key 2A 00 Shift"},
      {"\x1b[57441;1:3u", "key up 2A 00"},
      // Left Alt held, keypad 6 and 5 (Num Lock on), Alt released.
      {"\x1b[57443;131u", "key 38 00 LAlt Num"},
      {"\x1b[57405;131;54u", "key 4D 36 LAlt Num"},
      {"\x1b[57405;131:3u", "key up 4D 00 LAlt Num"},
      {"\x1b[57404;131;53u", "key 4C 35 LAlt Num"},
      {"\x1b[57404;131:3u", "key up 4C 00 LAlt Num"},
      {"\x1b[57443;129:3u", "key up 38 00 Num"},
      {"\x1b[27u", "key 01 1B"},
      // Ctrl-Z and Ctrl-\: plain keys, neither a stop nor a quit.
      {"\x1b[122;5u", "key 2C 1A LCtrl"},
      {"\x1b[92;5u", "key 2B 1C LCtrl"},
      {"\x1b[113;;113u", "key 10 71"},
  };
  std::string typed;
  std::vector<std::string> expected;
  for (const auto& key : keys) {
    typed += key.sent;
    expected.push_back(key.logged);
  }
  pty.Type(typed);
  const int status = pty.WaitForExit();
  EXPECT_EQ(log.Events(), expected);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(pty.Output().find(kPop, pty.Output().find(kPush)), std::string::npos);
}

// The last SGR sequence (CSI ... m) in `output`.
std::string LastSgr(const std::string& output) {
  std::string last;
  for (std::size_t at = output.find("\x1b["); at != std::string::npos;
       at = output.find("\x1b[", at + 1)) {
    const std::size_t final = output.find_first_not_of("0123456789;", at + 2);
    if (final != std::string::npos && output[final] == 'm') last = output.substr(at, final - at + 1);
  }
  return last;
}

// Normal end, error stop, SIGTERM, Ctrl-C under the kitty protocol (which
// the console turns into SIGINT) and Ctrl-C in legacy mode (the kernel's):
// each time the terminal's modes are as before, the flags are popped and
// the colours are the terminal's own.
TEST(TerminalPty, ModesComeBackOnEveryWayOut) {
  const struct {
    const char* way;
    bool kitty;
    std::vector<std::string> options;
    const char* typed;  // nullptr: SIGTERM
    int exitCode;       // -1: ended by `signal`
    int signal;
  } ways[] = {
      {"normal end", true, {}, "\x1b[113;;113u", 0, 0},
      {"error stop", true, {"--end", "error"}, "\x1b[113;;113u", 201, 0},
      {"SIGTERM", true, {"--end", "wait"}, nullptr, -1, SIGTERM},
      {"kitty Ctrl-C", true, {"--end", "wait"}, "\x1b[99;5u", -1, SIGINT},
      {"legacy Ctrl-C", false, {"--end", "wait"}, "\x03", -1, SIGINT},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.way);
    PtySession pty;
    DemoLog log;
    if (way.kitty) {
      StartWithKitty(pty, log, way.options);
    } else {
      std::vector<std::string> argv{kTerminalDemo, log.Path()};
      argv.insert(argv.end(), way.options.begin(), way.options.end());
      pty.Start(argv);
      ASSERT_TRUE(log.WaitForEvents(0));
    }
    EXPECT_NE(pty.Modes(), pty.ModesAsFound());  // key mode while it runs
    if (way.typed != nullptr) {
      pty.Type(way.typed);
    } else {
      pty.Signal(SIGTERM);
    }
    const int status = pty.WaitForExit();
    if (way.exitCode >= 0) {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), way.exitCode);
    } else {
      ASSERT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(WTERMSIG(status), way.signal);
    }
    EXPECT_EQ(pty.Modes(), pty.ModesAsFound());
    const std::string& output = pty.Output();
    if (way.kitty) {
      EXPECT_NE(output.find(kPop, output.find(kPush)), std::string::npos);
    }
    EXPECT_EQ(output.find("\x1b[?1049h"), std::string::npos);  // never the alternate screen
    // The page colours stay set while it runs; the last colours set are the terminal's own.
    EXPECT_EQ(LastSgr(output), "\x1b[0m");
  }
}

// A terminal that answers nothing: the page is drawn without waiting for it,
// and the keys are decoded as legacy sequences, a lone Esc after its pause.
TEST(TerminalPty, SilentTerminalGetsLegacyKeys) {
  PtySession pty;
  DemoLog log;
  pty.Start({kTerminalDemo, log.Path()});
  ASSERT_TRUE(log.WaitForEvents(0));
  pty.Type("\x1b[A");
  ASSERT_TRUE(log.WaitForEvents(1));
  pty.Type("\x1b");
  ASSERT_TRUE(log.WaitForEvents(2));
  pty.Type("q");
  pty.WaitForExit();
  EXPECT_EQ(log.Events(), (std::vector<std::string>{"key 48 00 Enh", "key 01 1B", "key 10 71"}));
  EXPECT_EQ(pty.Output().find(kPush), std::string::npos);
}

// Keys typed before the start reach a first key read that comes before
// any drawing: the terminal is taken (key mode, what waited on it) at the
// first look at the keys, not only at the first drawing.
TEST(TerminalPty, KeysTypedBeforeTheStartReachAFirstKeyRead) {
  PtySession pty;
  DemoLog log;
  pty.Type("aq");
  pty.Start({kTerminalDemo, log.Path(), "--keys-first"});
  ASSERT_TRUE(log.WaitForEvents(2));
  pty.WaitForExit();
  EXPECT_EQ(log.Events(), (std::vector<std::string>{"key 1E 61", "key 10 71"}));
}

TEST(TerminalPty, LineModeWithoutATerminal) {
  DemoLog log;
  const test_support::ChildResult run = test_support::RunWithoutTerminal(
      {kTerminalDemo, log.Path(), "--events", "7"}, "ab\xc3\xa9\xe2\x82\xac\r\n\n",
      test_support::OutputEnd::Gathered);
  EXPECT_EQ(run.exitCode, 0);
  const std::string& output = run.output;
  // Keys: the bytes (é as CP852, € dropped, CR LF one Enter), then Enter
  // for every key once the input has ended.
  EXPECT_EQ(log.Events(), (std::vector<std::string>{"key 1E 61", "key 30 62", "key 00 82",
                                                    "key 1C 0D", "key 1C 0D", "key 1C 0D",
                                                    "key 1C 0D"}));
  // The page as plain UTF-8 lines, the stream's text among them, no control sequence.
  EXPECT_EQ(output.find('\x1b'), std::string::npos);
  EXPECT_EQ(output.rfind(std::string(29, ' ') + "Porlanka -- beolvasás\nsize 80x25\n", 0), 0u)
      << output;
  EXPECT_NE(output.find("\n" + std::string(39, ' ') + "#L4                  #\n"), std::string::npos);
  EXPECT_NE(output.find("☺☻♥"), std::string::npos);
  EXPECT_NE(output.find("\nPlain text\r\nafter\n"), std::string::npos);
}

}  // namespace
