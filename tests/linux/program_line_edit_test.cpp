// Editing a data file name that wraps past the page's right edge, in the real
// program on a terminal (tmux, 80 x 25): each key acts where the terminal
// shows the edit position, and the screen shows the name that is used.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/linux/program_run.h"

namespace {

using test_support::WaitUntil;

class LineEditOnTerminal : public test_support::ProgramRun {
 protected:
  // Waits until the terminal's cursor stands at (col, row), 1-based.
  bool CursorAt(int col, int row) const {
    const std::string at = std::to_string(col - 1) + "," + std::to_string(row - 1) + "\n";
    return WaitUntil(
        [&] { return session_->Tmux({"display-message", "-p", "#{cursor_x},#{cursor_y}"}) == at; },
        10000);
  }
  // Waits until row `row` (1-based, trailing blanks dropped) shows `text`.
  bool RowShows(int row, const std::string& text) const {
    const auto index = static_cast<std::size_t>(row - 1);
    return WaitUntil([&] {
      const auto rows = Rows();
      return rows.size() > index && rows[index] == text;
    }, 10000);
  }
  std::string Shown() const { return testing::PrintToString(Rows()); }
};

// The prompt takes columns 1 to 13; 66 b and cdef put c into column 80 and
// def into the row below. A name that is not there brings the prompt again
// on the row after the echo; so does one wrong name after another, until the
// prompt stands on the bottom row and the typed name scrolls the page.
TEST_F(LineEditOnTerminal, KeysActWhereTheWrappedNameShows) {
  const std::string prompt = "Adatfájl-név:";
  const std::string b66(66, 'b');
  const std::string name = b66 + "cdef";
  dir_.Write("X" + std::string(69, 'b'), test_support::kExample);
  Start();
  ASSERT_TRUE(ShowsText(prompt));

  Type(name);
  ASSERT_TRUE(RowShows(3, "def")) << Shown();
  ASSERT_TRUE(CursorAt(4, 3));
  Press("Home");
  ASSERT_TRUE(CursorAt(14, 2));
  Type("X");
  ASSERT_TRUE(RowShows(2, prompt + "X" + b66.substr(1) + "c")) << Shown();
  Press("Enter");  // no such file: the prompt again below the echo

  ASSERT_TRUE(RowShows(4, prompt)) << Shown();
  Type(name);
  ASSERT_TRUE(RowShows(5, "def")) << Shown();
  for (int i = 0; i < 4; ++i) Press("Left");
  ASSERT_TRUE(CursorAt(80, 4));
  Type("Y");
  ASSERT_TRUE(RowShows(4, prompt + b66 + "Y")) << Shown();
  EXPECT_EQ(Rows()[4], "def");
  Press("Enter");

  ASSERT_TRUE(RowShows(6, prompt)) << Shown();
  Type(name);
  ASSERT_TRUE(RowShows(7, "def")) << Shown();
  for (int i = 0; i < 4; ++i) Press("BSpace");
  ASSERT_TRUE(RowShows(6, prompt + b66)) << Shown();
  ASSERT_TRUE(RowShows(7, ""));
  ASSERT_TRUE(CursorAt(80, 6));
  Press("Enter");

  ASSERT_TRUE(RowShows(7, prompt)) << Shown();
  Type(name);
  ASSERT_TRUE(RowShows(8, "def")) << Shown();
  Press("Escape");
  ASSERT_TRUE(RowShows(7, prompt)) << Shown();
  ASSERT_TRUE(RowShows(8, ""));
  ASSERT_TRUE(CursorAt(14, 7));
  Type("nincs");
  ASSERT_TRUE(RowShows(7, prompt + "nincs")) << Shown();
  Press("Enter");

  for (int row = 8; row < 25; ++row) {
    ASSERT_TRUE(RowShows(row, prompt)) << Shown();
    Type("x");
    Press("Enter");
  }
  ASSERT_TRUE(RowShows(25, prompt)) << Shown();
  Type(std::string(70, 'b'));
  ASSERT_TRUE(RowShows(25, "bbb")) << Shown();
  ASSERT_TRUE(RowShows(24, prompt + std::string(67, 'b')));
  Press("Home");
  ASSERT_TRUE(CursorAt(14, 24));
  Type("X");
  ASSERT_TRUE(RowShows(24, prompt + "X" + b66)) << Shown();
  Press("Enter");  // the name shown is there
  ASSERT_TRUE(ShowsText("N:3, H:5")) << Shown();
}

// Left from the second edit position reaches the first: the name typed
// then goes over the q.
TEST_F(LineEditOnTerminal, LeftReachesTheFirstPosition) {
  dir_.Write("adat.txt", test_support::kExample);
  Start();
  ASSERT_TRUE(ShowsText("Adatfájl-név:"));
  Type("q");
  Press("Left");
  ReadData("adat.txt", "  3.:   4|  5");
}

}  // namespace
