// The teletype walk that every console shows standard output with: text in,
// the rows of a small screen and the cursor out, under both wrap rules.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "runtime/platform/teletype.h"

namespace {

using platform::Point;
using platform::TeletypeCursor;

struct Screen {
  std::vector<std::string> rows;
  Point cursor;
};

// Walks `text` over a blank screen of `width` × `height` from the top-left.
Screen Walk(std::string_view text, TeletypeCursor::Rules rules, int width = 5, int height = 3) {
  Screen screen{std::vector<std::string>(height, std::string(width, '.')), {}};
  TeletypeCursor cursor({1, 1}, {width, height}, rules);
  for (const char c : text) {
    cursor.Take(
        static_cast<unsigned char>(c),
        [&] {
          screen.rows.erase(screen.rows.begin());
          screen.rows.push_back(std::string(width, '.'));
        },
        [&](Point at) { screen.rows[at.row - 1][at.col - 1] = c; });
  }
  screen.cursor = cursor.Shown();
  return screen;
}

constexpr TeletypeCursor::Rules kTerminal{.newlineReturns = true, .wrapAtOnce = false};
constexpr TeletypeCursor::Rules kPcConsole{.newlineReturns = false, .wrapAtOnce = true};

TEST(Teletype, TextMovesTheCursorAsOnATerminal) {
  struct Case {
    const char* what;
    const char* text;
    std::vector<std::string> rows;
    Point cursor;
  };
  const Case cases[] = {
      {"CR and LF", "ab\r\nc", {"ab...", "c....", "....."}, {2, 2}},
      {"a full row waits in its last column", "abcde", {"abcde", ".....", "....."}, {5, 1}},
      {"the next character wraps", "abcdef", {"abcde", "f....", "....."}, {2, 2}},
      {"BS after a full row leaves its last column", "abcde\bX", {"abcXe", ".....", "....."},
       {5, 1}},
      {"BS stops at the left edge", "\b\bX", {"X....", ".....", "....."}, {2, 1}},
      {"TAB goes to the stop, at most the last column", "a\tb", {"a...b", ".....", "....."},
       {5, 1}},
      {"other controls show nothing", "a\x01\x1b\x7f" "b", {"ab...", ".....", "....."}, {3, 1}},
      {"LF in the bottom row scrolls", "a\nb\nc\nd", {"b....", "c....", "d...."}, {2, 3}},
  };
  for (const Case& c : cases) {
    const Screen screen = Walk(c.text, kTerminal);
    EXPECT_EQ(screen.rows, c.rows) << c.what;
    EXPECT_EQ(screen.cursor, c.cursor) << c.what;
  }
}

// A tab stop every 8 columns: from a stop's own column to the next one.
TEST(Teletype, TabGoesToTheNextStopFromAnyColumn) {
  struct Case {
    const char* text;
    int col;  // of the character after the tab
  };
  for (const Case c : {Case{"\tx", 9}, Case{"1234567\tx", 9}, Case{"12345678\tx", 17},
                       Case{"123456789012345\tx", 17}, Case{"1234567890123456\tx", 25}}) {
    const Screen screen = Walk(c.text, kTerminal, 30, 1);
    EXPECT_EQ(screen.rows[0].find('x'), static_cast<std::size_t>(c.col - 1)) << c.text;
  }
}

TEST(Teletype, ThePcConsoleWrapsAtOnceAndLineFeedKeepsTheColumn) {
  EXPECT_EQ(Walk("abcde", kPcConsole).cursor, (Point{1, 2}));
  EXPECT_EQ(Walk("ab\ncd", kPcConsole).rows, (std::vector<std::string>{"ab...", "..cd.", "....."}));
  const Screen scrolled = Walk("abcdefghijklmno", kPcConsole);
  EXPECT_EQ(scrolled.rows, (std::vector<std::string>{"fghij", "klmno", "....."}));
  EXPECT_EQ(scrolled.cursor, (Point{1, 3}));
}

}  // namespace
