// The screen side of the console layer: colours, the window, clearing, and
// the block write's bytes, wrapping and scrolling.
#include <string>

#include "tests/support/console_rig.h"

namespace test_support {
namespace {

// --- Colours ----------------------------------------------------------------

TEST(ConsoleColours, PageColoursGiveBlackOnLightGreyFromAnyStart) {
  for (const std::uint8_t start : {0x00, 0x07, 0x1E, 0x8F, 0xF0, 0xFF}) {
    ConsoleRig rig(ScreenOf(80, 25, start));
    EXPECT_EQ(rt::TextAttr, start) << "start-up takes the console's own colour";
    rt::TextBackground(15);
    rt::TextColor(0);
    EXPECT_EQ(rt::TextAttr, 0x70) << "from 0x" << std::hex << int{start};
  }
}

TEST(ConsoleColours, EachCallKeepsTheOtherBits) {
  struct Case {
    std::uint8_t start;
    void (*set)(std::uint8_t);
    std::uint8_t arg;
    std::uint8_t expected;
  };
  const Case cases[] = {
      {0x70, rt::TextColor, 0x8C, 0xFC},       // foreground and bit 7 from the argument
      {0x70, rt::TextColor, 0x1F, 0x7F},       // the argument's bits 4-6 are dropped
      {0x8F, rt::TextBackground, 0xFF, 0xFF},  // only three background bits
      {0x81, rt::TextBackground, 0x0A, 0xA1},  // 10 gives background 2; bit 7 stays
      {0xD9, rt::TextBackground, 0x02, 0xA9},  // the old background goes, the rest stays
  };
  ConsoleRig rig;
  for (const Case& c : cases) {
    rt::TextAttr = c.start;
    c.set(c.arg);
    EXPECT_EQ(rt::TextAttr, c.expected) << std::hex << int{c.start} << " " << int{c.arg};
  }
}

// --- Window and ClrScr ------------------------------------------------------------

TEST(ConsoleWindow, PageWindowOnA120By50ScreenLeavesTheRestAlone) {
  ConsoleRig rig(ScreenOf(120, 50));
  rig.Paint('x', 0x1E);
  rt::Window(1, 1, 80, 25);
  rt::TextBackground(15);
  rt::TextColor(0);
  rt::ClrScr();
  EXPECT_FALSE(rig.console.Unflushed());
  EXPECT_TRUE(rig.AllCells({1, 1, 80, 25}, {' ', 0x70}));
  EXPECT_TRUE(rig.AllCells({81, 1, 120, 50}, {'x', 0x1E}));
  EXPECT_TRUE(rig.AllCells({1, 26, 80, 50}, {'x', 0x1E}));
  EXPECT_EQ(rig.console.Cursor(), (Point{1, 1}));
}

TEST(ConsoleWindow, RectanglesThatDoNotFitAreIgnored) {
  const Rect rejected[] = {
      {1, 1, 80, 25},  // one row more than the screen has
      {1, 1, 81, 24},  // one column more
      {5, 1, 4, 24},   // left right of right
      {1, 9, 80, 8},   // top below bottom
      {0, 1, 80, 24},  // column 0
      {1, 0, 80, 24},  // row 0
  };
  for (const Rect& r : rejected) {
    ConsoleRig rig(ScreenOf(80, 24));
    rig.Paint('x', 0x1E);
    rig.console.SetCursor({7, 9});
    rt::Window(static_cast<std::uint8_t>(r.left), static_cast<std::uint8_t>(r.top),
               static_cast<std::uint8_t>(r.right), static_cast<std::uint8_t>(r.bottom));
    EXPECT_EQ(rig.console.Cursor(), (Point{7, 9}))
        << "cursor moved by " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    rt::ClrScr();
    EXPECT_TRUE(rig.AllCells({1, 1, 80, 24}, {' ', 0x07})) << "the window stayed the whole screen";
  }
}

// One row, one column, one cell: each is a window.
TEST(ConsoleWindow, OneRowOrOneColumnIsAWindow) {
  const Rect accepted[] = {{1, 5, 80, 5}, {7, 1, 7, 24}, {3, 3, 3, 3}};
  for (const Rect& r : accepted) {
    SCOPED_TRACE(std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                 std::to_string(r.right) + "," + std::to_string(r.bottom));
    ConsoleRig rig(ScreenOf(80, 24));
    rig.Paint('x', 0x1E);
    rt::Window(static_cast<std::uint8_t>(r.left), static_cast<std::uint8_t>(r.top),
               static_cast<std::uint8_t>(r.right), static_cast<std::uint8_t>(r.bottom));
    EXPECT_EQ(rig.console.Cursor(), (Point{r.left, r.top}));
    rt::ClrScr();
    EXPECT_TRUE(rig.AllCells(r, {' ', 0x07}));
    const Rect around[] = {{1, 1, 80, r.top - 1},
                           {1, r.bottom + 1, 80, 24},
                           {1, r.top, r.left - 1, r.bottom},
                           {r.right + 1, r.top, 80, r.bottom}};
    for (const Rect& outside : around) {
      if (outside.left > outside.right || outside.top > outside.bottom) continue;
      EXPECT_TRUE(rig.AllCells(outside, {'x', 0x1E}));
    }
  }
}

TEST(ConsoleWindow, StartsAsTheShownPartAndAnAcceptedWindowHomesTheCursor) {
  MemoryConsole::Options options = ScreenOf(80, 50);
  options.shown = {1, 26, 80, 50};
  options.cursor = {10, 30};
  ConsoleRig rig(options);
  rig.Paint('x', 0x1E);
  rt::ClrScr();
  EXPECT_TRUE(rig.AllCells({1, 1, 80, 25}, {'x', 0x1E}));
  EXPECT_TRUE(rig.AllCells({1, 26, 80, 50}, {' ', 0x07}));
  EXPECT_EQ(rig.console.Cursor(), (Point{1, 26}));

  rt::Window(3, 4, 20, 10);
  EXPECT_EQ(rig.console.Cursor(), (Point{3, 4}));
}

// --- Block write --------------------------------------------------------------

TEST(ConsoleBlockWrite, CursorBytesAndBell) {
  struct Case {
    Point from;
    std::string bytes;
    Point to;
  };
  // Window 11..30 x 3..6: its left column is 11.
  const Case cases[] = {
      {{15, 4}, "\n", {15, 5}},    // down, same column
      {{15, 4}, "\b", {14, 4}},    // one left
      {{11, 4}, "\b", {11, 4}},    // not past the window's left column
      {{15, 4}, "\r", {11, 4}},    // to the window's left column
      {{15, 4}, "\a", {15, 4}},    // nothing at all
      {{15, 4}, "\r\n", {11, 5}},  // the line end
  };
  for (const Case& c : cases) {
    ConsoleRig rig;
    rig.Paint('x', 0x1E);
    rt::Window(11, 3, 30, 6);
    rig.console.SetCursor(c.from);
    rig.Write(c.bytes);
    EXPECT_EQ(rig.console.Cursor(), c.to) << "bytes " << int{c.bytes[0]};
    EXPECT_TRUE(rig.AllCells({1, 1, 80, 25}, {'x', 0x1E})) << "a cell changed";
  }
}

TEST(ConsoleBlockWrite, EveryOtherByteFillsACell) {
  ConsoleRig rig;
  rt::TextAttr = 0x70;
  rig.Write(std::string("a\t\0\x1a\x1b\xff\x82", 7));
  const std::string expected("a\t\0\x1a\x1b\xff\x82", 7);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(rig.console.At(1 + i, 1), (Cell{static_cast<std::uint8_t>(expected[i]), 0x70}));
  }
  EXPECT_EQ(rig.console.Cursor(), (Point{8, 1}));
}

TEST(ConsoleBlockWrite, WrapsAtTheRightColumnAndScrollsOnlyTheWindow) {
  ConsoleRig rig;
  rig.Paint('x', 0x1E);
  rt::Window(11, 3, 30, 6);
  rt::TextAttr = 0x70;
  rt::ClrScr();
  // 20 columns: the 20th character of a row sends the cursor to the next row at once.
  rig.Write("TITLE\r\n" + std::string(20, 'a'));
  EXPECT_EQ(rig.console.Cursor(), (Point{11, 5}));
  rig.Write("bb\r\n" + std::string(20, 'c'));  // into the bottom-right cell: scrolls at once
  EXPECT_EQ(rig.console.Cursor(), (Point{11, 6}));
  EXPECT_EQ(rig.console.RowText(3, 11, 30), std::string(20, 'a'));
  EXPECT_EQ(rig.console.RowText(4, 11, 30), "bb" + std::string(18, ' '));
  EXPECT_EQ(rig.console.RowText(5, 11, 30), std::string(20, 'c'));
  EXPECT_TRUE(rig.AllCells({11, 6, 30, 6}, {' ', 0x70})) << "the new bottom row";
  EXPECT_TRUE(rig.AllCells({1, 1, 10, 25}, {'x', 0x1E}));
  EXPECT_TRUE(rig.AllCells({31, 1, 80, 25}, {'x', 0x1E}));
  EXPECT_TRUE(rig.AllCells({11, 1, 30, 2}, {'x', 0x1E}));
  EXPECT_TRUE(rig.AllCells({11, 7, 30, 25}, {'x', 0x1E}));
}

TEST(ConsoleBlockWrite, LineEndOnTheBottomRowSendsThePageTitleOffTheTop) {
  ConsoleRig rig(ScreenOf(120, 50));
  rig.Paint('x', 0x1E);
  rt::Window(1, 1, 80, 25);
  rt::TextAttr = 0x70;
  rt::ClrScr();
  std::string page = "Title\r\n";
  for (int row = 2; row <= 25; ++row) page += "row " + std::to_string(row) + "\r\n";
  rig.Write(page);
  EXPECT_EQ(rig.console.RowText(1, 1, 6), "row 2 ");
  EXPECT_EQ(rig.console.RowText(24, 1, 7), "row 25 ");
  EXPECT_TRUE(rig.AllCells({1, 25, 80, 25}, {' ', 0x70}));
  EXPECT_EQ(rig.console.Cursor(), (Point{1, 25}));
  EXPECT_TRUE(rig.AllCells({81, 1, 120, 50}, {'x', 0x1E}));
  EXPECT_TRUE(rig.AllCells({1, 26, 80, 50}, {'x', 0x1E}));
}

// Runs of ordinary bytes go out as one WriteCells; the screen must be the same
// as when every byte is written alone.
TEST(ConsoleBlockWrite, RunsGiveTheSameScreenAsSingleBytes) {
  std::string text = "xyz";
  for (int i = 0; i < 12; ++i) {
    text += std::string(static_cast<std::size_t>(7 * i % 31), static_cast<char>('A' + i));
    text += (i % 3 == 0) ? "\r\n" : (i % 3 == 1) ? "\b\b\n" : "\a\t";
  }
  // The last start lies below the window.
  for (const Point start : {Point{11, 3}, Point{29, 6}, Point{15, 9}}) {
    ConsoleRig whole;
    rt::Window(11, 3, 30, 6);
    whole.console.SetCursor(start);
    whole.Write(text);
    MemoryConsole wholeScreen = whole.console;

    ConsoleRig single;
    rt::Window(11, 3, 30, 6);
    single.console.SetCursor(start);
    for (const char c : text) single.Write(std::string(1, c));

    EXPECT_EQ(single.console.Cursor(), wholeScreen.Cursor());
    for (int row = 1; row <= 25; ++row) {
      EXPECT_EQ(single.console.RowText(row), wholeScreen.RowText(row)) << "row " << row;
    }
  }
}

}  // namespace
}  // namespace test_support
