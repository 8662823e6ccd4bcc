// The whole program on a terminal that the test plays, started as shells
// and environments start it: a standard handle closed, the locale's
// character set named by LANG behind an empty LC_ALL, a cell the 8-bit set
// has no character for, no TERM at all, and a terminal without output
// processing.
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/linux/command.h"
#include "tests/support/linux/program_run.h"
#include "tests/support/linux/pty_session.h"
#include "tests/support/linux/tty_state.h"
#include "tests/support/linux/vt_emulator.h"

namespace {

using test_support::kExample;
using test_support::ProgramOnTerminal;
using test_support::PtySession;
using test_support::VtEmulator;
using test_support::WaitUntil;

using test_support::kResult;

using test_support::ExpectEndsWith;

// What descriptor `fd` of process `pid` names; empty when it is not open.
std::string OpenAs(pid_t pid, int fd) {
  char target[PATH_MAX];
  const std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
  const ssize_t length = readlink(link.c_str(), target, sizeof target);
  return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

// The lowest descriptor of `pid` that names `path`, or -1.
int DescriptorOf(pid_t pid, const std::string& path) {
  for (int fd = 0; fd < 64; ++fd) {
    if (OpenAs(pid, fd) == path) return fd;
  }
  return -1;
}

// A standard handle closed by the shell stays closed: neither the terminal
// the program opens for itself, nor its wake pipes, nor the data file take
// its number. The data file is a FIFO, so that it stays open while the
// program waits for its data.
TEST_F(ProgramOnTerminal, ClosedStandardHandleStaysClosed) {
  const struct {
    const char* redirection;
    int closed;
  } kClosed[] = {{" <&-", 0}, {" >&-", 1}, {" 2>&-", 2}};
  for (const auto& c : kClosed) {
    SCOPED_TRACE(c.redirection);
    const std::string fifo = dir_.Path("adat.txt");
    unlink(fifo.c_str());
    unlink(dir_.Path("eredm.txt").c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    PtySession pty;
    Start(pty, "", c.redirection);
    ASSERT_TRUE(pty.WaitForOutput("Adatfájl-név:"));
    EXPECT_EQ(OpenAs(pty.Pid(), c.closed), "") << "the console took it";
    pty.Type("adat.txt\r");
    int writer = -1;  // opens once the program has the FIFO open for reading
    WaitUntil([&] { return (writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; },
              10000);
    ASSERT_GE(writer, 0);
    fcntl(writer, F_SETFL, 0);
    // The open itself may take the lowest number; the file is moved above
    // the standard handles before it is read.
    const bool movedUp = WaitUntil([&] { return DescriptorOf(pty.Pid(), fifo) > 2; }, 10000);
    if (!movedUp) close(writer);
    ASSERT_TRUE(movedUp) << "the data file took it";
    EXPECT_EQ(OpenAs(pty.Pid(), c.closed), "");
    ASSERT_EQ(write(writer, kExample.data(), kExample.size()),
              static_cast<ssize_t>(kExample.size()));
    close(writer);
    ASSERT_TRUE(pty.WaitForOutput("4|  5"));
    EndTheExample(pty);
  }
}

// localedef makes the locale `language`.`charset` (by default the
// Hungarian ISO-8859-2 one) in `folder`; false where it cannot (no locale
// sources).
bool MakeEightBitLocale(const std::string& folder, const std::string& language = "hu_HU",
                        const std::string& charset = "ISO-8859-2") {
  mkdir(folder.c_str(), 0755);
  const std::string name = folder + "/" + language + "." + charset;
  test_support::RunCommand({"localedef", "-i", language, "-f", charset, name});
  struct stat made {};
  return stat(name.c_str(), &made) == 0;
}

// The locale's character set as the C library takes it: an empty LC_ALL or
// LC_CTYPE counts as unset, so LANG names it. The page goes out in
// ISO-8859-2, and a cell whose character the set lacks (here the PC glyph
// of the byte 1, typed as Ctrl-A into the name) shows as "?".
TEST_F(ProgramOnTerminal, LangNamesTheSetBehindAnEmptyLcAll) {
  const std::string locales = dir_.Path("locales");
  if (!MakeEightBitLocale(locales)) GTEST_SKIP() << "localedef cannot make hu_HU.ISO-8859-2";
  PtySession pty;
  Start(pty, "LOCPATH='" + locales + "' LC_ALL= LC_CTYPE= LANG=hu_HU.ISO-8859-2 ");
  ASSERT_TRUE(pty.WaitForOutput("Adatf\xe1jl-n\xe9v:"));
  const std::size_t typed = pty.Output().size();
  pty.Type("\x01" "b");
  ASSERT_TRUE(pty.WaitForOutput("b", typed));
  EXPECT_EQ(pty.Output().substr(typed), "?b");
  EXPECT_EQ(pty.Output().find("\xc3\xa1"), std::string::npos) << "UTF-8 on the page";
  pty.Signal(SIGTERM);
  pty.WaitForExit();
}

// Without TERM (an environment cleared by env -i) the terminal is taken
// for an ordinary one: key mode, the start-up probe, the page drawn with
// control sequences. So is an empty TERM.
TEST_F(ProgramOnTerminal, NoTermGetsTheFullConsole) {
  dir_.Write("adat.txt", kExample);
  for (const char* environment : {"unset TERM; ", "TERM= "}) {
    SCOPED_TRACE(environment);
    PtySession pty;
    Start(pty, environment);
    ASSERT_TRUE(pty.WaitForOutput("\x1b[?u\x1b[>c\x1b[c"));
    ASSERT_TRUE(pty.WaitForOutput("Adatfájl-név:"));
    EXPECT_NE(pty.Modes(), pty.ModesAsFound());
    pty.Type("adat.txt\r");
    ASSERT_TRUE(pty.WaitForOutput("4|  5"));
    EndTheExample(pty);
    EXPECT_EQ(pty.Modes(), pty.ModesAsFound());
  }
}

// The rows of a terminal whose line feed does not return the carriage.
std::vector<std::string> RowsWithoutOutputProcessing(const std::string& output) {
  VtEmulator screen(80, 25, /*crlf=*/false);
  screen.Feed(output);
  std::vector<std::string> rows;
  for (int row = 1; row <= 10; ++row) {
    std::string shown = screen.RowText(row);
    shown.erase(shown.find_last_not_of(' ') + 1);
    rows.push_back(shown);
  }
  return rows;
}

// `stty -opost` before the start: the terminal turns no line feed into CR
// LF, so the console returns the carriage itself. The data lines typed at
// the empty data-file name are echoed by the terminal (each line feed down
// a row, not back to the left edge), and the console follows that echo:
// the result page drawn over it afterwards has every row as it should be.
TEST_F(ProgramOnTerminal, TerminalWithoutOutputProcessing) {
  PtySession pty;
  Start(pty, "stty -opost; ");
  ASSERT_TRUE(pty.WaitForOutput("Adatfájl-név:"));
  pty.Type("\r");
  ASSERT_TRUE(WaitUntil([&] { return test_support::Canonical(pty.Modes()); }, 10000));
  pty.Type("3 5\r2 3\r3 4\r4 5\r");
  ASSERT_TRUE(pty.WaitForOutput("4|  5"));
  EXPECT_EQ(RowsWithoutOutputProcessing(pty.Output())[3], "   2 3") << "echoed without CR";
  pty.Type("x");
  ASSERT_TRUE(pty.WaitForOutput("Kimeneti fájl neve:"));
  pty.Type("eredm.txt\r");
  ASSERT_TRUE(pty.WaitForOutput("Maximális érték:7"));
  std::vector<std::string> page = test_support::kResultPage;
  page.resize(page.size() + 4);  // and nothing below it
  EXPECT_EQ(RowsWithoutOutputProcessing(pty.Output()), page);
  pty.Type("y");
  ExpectEndsWith(pty, 0);
  EXPECT_EQ(dir_.Read("eredm.txt"), kResult);
}

// A set of one byte a character that leaves some bytes unassigned
// (ISO-8859-3) is still that set: the page goes out in it, not in UTF-8.
TEST_F(ProgramOnTerminal, ASetWithUnassignedBytesIsTaken) {
  const std::string locales = dir_.Path("locales");
  if (!MakeEightBitLocale(locales, "mt_MT", "ISO-8859-3")) {
    GTEST_SKIP() << "localedef cannot make mt_MT.ISO-8859-3";
  }
  PtySession pty;
  Start(pty, "LOCPATH='" + locales + "' LC_ALL=mt_MT.ISO-8859-3 ");
  ASSERT_TRUE(pty.WaitForOutput("Adatf\xe1jl-n\xe9v:")) << pty.Output();
  pty.Signal(SIGTERM);
  pty.WaitForExit();
}

}  // namespace
