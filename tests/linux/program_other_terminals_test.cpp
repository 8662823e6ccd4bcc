// The whole program on terminals of other kinds, in a pseudo-terminal that
// the test plays: one that takes no control sequences (TERM=dumb), and one
// whose locale names an 8-bit character set.
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/linux/command.h"
#include "tests/support/linux/program_run.h"
#include "tests/support/linux/pty_session.h"
#include "tests/support/scratch_dir.h"

namespace {

using test_support::kExample;
using test_support::ProgramCommand;
using test_support::PtySession;

using test_support::kResult;

class ProgramOnOtherTerminals : public testing::Test {
 protected:
  // Runs the program in the folder with `environment` (assignments) set.
  void Start(PtySession& pty, const std::string& environment) const {
    pty.Start({"/bin/sh", "-c", ProgramCommand(dir_.path(), environment + " exec ", "")});
  }
  test_support::ScratchDir dir_;
};

// TERM=dumb: line mode, as without a terminal. Not one control sequence
// reaches the terminal, its modes stay its own, the keys are the lines
// typed in its line mode (Enter alone at a key wait), and each typed line
// shows once, by the terminal's echo, followed by the page's next row.
TEST_F(ProgramOnOtherTerminals, DumbTerminalGetsPlainLines) {
  dir_.Write("adat.txt", kExample);
  PtySession pty;
  Start(pty, "TERM=dumb LC_ALL=C");
  ASSERT_TRUE(pty.WaitForOutput("Adatfájl-név:"));
  EXPECT_EQ(pty.Modes(), pty.ModesAsFound());
  pty.Type("adat.txt\r");
  ASSERT_TRUE(pty.WaitForOutput("  3.:   4|  5\r\n"));
  pty.Type("\r");
  ASSERT_TRUE(pty.WaitForOutput("Kimeneti fájl neve:"));
  pty.Type("eredm.txt\r");
  ASSERT_TRUE(pty.WaitForOutput("Maximális érték:7\r\n"));
  pty.Type("\r");
  const int status = pty.WaitForExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(dir_.Read("eredm.txt"), kResult);
  EXPECT_EQ(pty.Modes(), pty.ModesAsFound());
  const std::string& output = pty.Output();
  EXPECT_EQ(output.find('\x1b'), std::string::npos);
  EXPECT_NE(output.find("\r\nAdatfájl-név:adat.txt\r\nN:3, H:5\r\n"), std::string::npos) << output;
  EXPECT_NE(output.find("\r\nKimeneti fájl neve:eredm.txt\r\nDb:2\r\n"), std::string::npos)
      << output;
}

// A Hungarian locale in ISO-8859-2 (made here with localedef): the pages go
// out in that set, and a name typed in it ("é" is 0xE9 there) opens the file
// that the directory lists with "é".
TEST_F(ProgramOnOtherTerminals, EightBitLocaleCarriesPagesAndKeys) {
  const std::string locales = dir_.Path("locales");
  mkdir(locales.c_str(), 0755);
  test_support::RunCommand(
      {"localedef", "-i", "hu_HU", "-f", "ISO-8859-2", locales + "/hu_HU.ISO-8859-2"});
  struct stat made {};
  if (stat((locales + "/hu_HU.ISO-8859-2").c_str(), &made) != 0) {
    GTEST_SKIP() << "localedef cannot make hu_HU.ISO-8859-2 (package locales)";
  }
  dir_.Write("adaté.txt", kExample);
  PtySession pty;
  Start(pty, "LOCPATH='" + locales + "' LC_ALL=hu_HU.ISO-8859-2");
  ASSERT_TRUE(pty.WaitForOutput("\x1b[c"));  // the console has started
  pty.Type("adat\xe9.txt\rxeredm.txt\ry");
  const int status = pty.WaitForExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(dir_.Read("eredm.txt"), kResult);
  const std::string& output = pty.Output();
  EXPECT_NE(output.find("Porlanka -- beolvas\xe1s"), std::string::npos);
  EXPECT_NE(output.find("Maxim\xe1lis \xe9rt\xe9k:7"), std::string::npos);
  EXPECT_EQ(output.find("\xc3\xa1"), std::string::npos) << "UTF-8 on the page";
}

}  // namespace
