// The whole program as a user meets it: the built binary (PORLANKA_BINARY,
// which every test executable defines) in a tmux pane of its own, started in
// a fresh folder for the data and result files, with its exit code written
// to a file there; or on a pseudo-terminal that the test plays itself.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/linux/command.h"
#include "tests/support/linux/pty_session.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/linux/tmux_session.h"
#include "tests/support/linux/vt_emulator.h"

namespace test_support {

inline const std::string kProgram = PORLANKA_BINARY;
inline const std::string kExample = "3 5\r\n2 3\r\n3 4\r\n4 5\r\n";
// The result file of the example.
inline const std::string kResult = "2\r\n2 1 \r\n7\r\n";
// The reading page's prompt for the data file's name.
inline const std::string kPrompt = "Adatfájl-név:";

// The shell command that starts the program in `dir`: `before` runs there
// first (it may end in `exec `), `redirection` follows the program's name.
inline std::string ProgramCommand(const std::string& dir, const std::string& before,
                                  const std::string& redirection) {
  return "cd '" + dir + "' && " + before + "'" + kProgram + "'" + redirection;
}

inline std::string Blanks(int count) { return std::string(static_cast<std::size_t>(count), ' '); }

// The example's two pages, row by row from the top, trailing blanks dropped.
inline const std::vector<std::string> kReadingPage = {
    Blanks(29) + "Porlanka -- beolvasás", "Adatfájl-név:adat.txt", "N:3, H:5",
    "  1.:   2|  3", "  2.:   3|  4", "  3.:   4|  5"};
inline const std::vector<std::string> kResultPage = {
    Blanks(31) + "Porlanka -- kiírás", "Kimeneti fájl neve:eredm.txt", "Db:2", "  1.:2", "  2.:1",
    "Maximális érték:7"};

// The program on `pty` ends by itself with exit code `code`. Nothing it
// wrote on the way held a NUL byte (a string's terminator sent with it).
inline void ExpectEndsWith(PtySession& pty, int code) {
  const int status = pty.WaitForExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), code);
  EXPECT_EQ(pty.Output().find('\0'), std::string::npos) << "a NUL byte went to the terminal";
}

// A screen row as the tests compare it: trailing blanks dropped.
inline std::string ShownText(std::string row) {
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}
inline std::vector<std::string> ShownRows(std::vector<std::string> rows) {
  for (auto& row : rows) row = ShownText(std::move(row));
  return rows;
}

class ProgramRun : public testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  }
  void TearDown() override { session_.reset(); }

  // Starts the program in the folder; its exit code lands in a file. The
  // pane's shell then waits, so that tmux writes nothing over the last page.
  // `before` runs in the folder first; `redirection` follows the program's name.
  void Start(int cols = 80, int rows = 25, const std::string& redirection = "",
             const std::string& before = "") {
    session_ = std::make_unique<TmuxSession>(
        cols, rows,
        ProgramCommand(dir_.path(), before, redirection) + "; echo $? > exit-code; exec sleep 600");
  }

  void Type(const std::string& text) const { session_->SendKeys({"-l", text}); }
  void Press(const std::string& key) const { session_->SendKeys({key}); }

  bool ShowsText(const std::string& text) const { return session_->WaitForText(text); }

  int ExitCode() const {
    const bool ended = WaitUntil([&] { return !dir_.Read("exit-code").empty(); }, 10000);
    return ended ? std::stoi(dir_.Read("exit-code")) : -1;
  }

  // The rows of the screen, trailing blanks dropped.
  std::vector<std::string> Rows() const { return ShownRows(session_->Screen()); }

  // Types a data file name at the first prompt and waits for its echo rows.
  void ReadData(const std::string& name, const std::string& expectedRow) const {
    ASSERT_TRUE(ShowsText("Adatfájl-név:"));
    Type(name);
    Press("Enter");
    ASSERT_TRUE(ShowsText(expectedRow)) << testing::PrintToString(Rows());
  }

  // From the reading page to the result page: a key, then the result name.
  void WriteResult(const std::string& name) const {
    Press("x");
    ASSERT_TRUE(ShowsText("Kimeneti fájl neve:"));
    Type(name);
    Press("Enter");
  }

  // The rows of an error message: its first line and the backtrace lines.
  std::vector<std::string> MessageRows() const {
    const auto rows = Rows();
    std::vector<std::string> message;
    for (const auto& row : rows) {
      if (row.rfind("Runtime error ", 0) == 0 || (!message.empty() && row.rfind("  $", 0) == 0)) {
        message.push_back(row);
      }
    }
    return message;
  }

  ScratchDir dir_;
  std::unique_ptr<TmuxSession> session_;
};

// The program on a terminal that the test plays, in a folder of its own;
// `before` runs in the shell first, `redirection` follows the program.
class ProgramOnTerminal : public testing::Test {
 protected:
  void Start(PtySession& pty, const std::string& before = "",
             const std::string& redirection = "") const {
    pty.Start({"/bin/sh", "-c", ProgramCommand(dir_.path(), before + "exec ", redirection)});
  }
  // From the reading page with the data shown: the result file's name and
  // the last key; the run ends with 0, the example's result written.
  void EndTheExample(PtySession& pty) const {
    pty.Type("xeredm.txt\ry");
    ExpectEndsWith(pty, 0);
    EXPECT_EQ(dir_.Read("eredm.txt"), kResult);
  }
  // The terminal's rows after all the program wrote, trailing blanks dropped.
  static std::vector<std::string> ScreenRows(PtySession& pty) {
    VtEmulator screen(80, 25);
    screen.Feed(pty.Output());
    std::vector<std::string> rows;
    for (int row = 1; row <= 25; ++row) rows.push_back(ShownText(screen.RowText(row)));
    return rows;
  }
  test_support::ScratchDir dir_;
};

}  // namespace test_support
