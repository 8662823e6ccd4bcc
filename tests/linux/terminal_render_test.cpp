// The renderer: model operations in, terminal bytes out. Exact bytes where
// the encoding is the point; elsewhere the bytes are played on a small
// emulator and what it shows is compared with what the model wants.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>

#include "runtime/platform/cp852.h"
#include "runtime/platform/linux/terminal/renderer.h"
#include "tests/support/linux/vt_emulator.h"

namespace {

using platform::Point;
using platform::Rect;
using platform::terminal::Cell;
using platform::terminal::Colours;
using platform::terminal::DefaultCell;
using platform::terminal::OutputBuffer;
using platform::terminal::PaletteCell;
using platform::terminal::Renderer;
using platform::terminal::ScreenModel;
using test_support::VtEmulator;

constexpr char32_t kUntouched = U'~';

// The colours (SGR codes) that a cell of `wanted` shows in when the renderer
// draws it alone on a fresh terminal; -1 for the terminal's own colours. The
// table of literal SGR sequences below pins those down; the screens compared
// with the model must show the same colours, however they were reached.
VtEmulator::Cell ColoursDrawnAlone(const Cell& wanted);

// A model, a renderer on a buffer, and an emulator fed with its bytes; the
// emulator's cells start as '~', which no operation here writes.
struct Screen {
  // `crlf`: the terminal's LF returns the carriage; `renderer knows`: the
  // renderer is told so (else it assumes nothing about LF's column).
  explicit Screen(Point size, bool crlf = true, bool backgroundColourErase = true,
                  bool rendererKnows = false)
      : model(std::make_unique<ScreenModel>()),
        out(std::make_unique<OutputBuffer>(-1)),
        renderer(*model, *out),
        terminal(size.col, size.row, crlf, backgroundColourErase) {
    model->Reset(size);
    renderer.SetBackgroundColourErase(backgroundColourErase);
    renderer.SetNewlineReturns(crlf && rendererKnows);
    terminal.Fill(kUntouched);
  }

  // The bytes since the last call, played on the terminal.
  std::string Output() {
    std::string bytes(out->Contents());
    out->Clear();
    terminal.Feed(bytes);
    return bytes;
  }

  // The terminal is resized to `cols` x `rows` (a fresh one, its cells
  // untouched): the model takes the size, the renderer forgets what it
  // knew of the terminal.
  void NewTerminal(int cols, int rows) {
    model->Resize({cols, rows});
    renderer.ForgetTerminalState();
    terminal = VtEmulator(cols, rows);
    terminal.Fill(kUntouched);
  }

  // One operation's end: draw and park.
  std::string Flush() {
    renderer.DrawChanges();
    renderer.Park();
    return Output();
  }

  void Write(int col, int row, const std::string& text, std::uint8_t attribute) {
    model->Write({col, row}, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                 PaletteCell(0, attribute));
  }

  // What the terminal shows matches the model through its view: every
  // wanted cell as wanted (blanks by their background), every other cell
  // untouched.
  void ExpectShowsModel() const {
    const Point size = model->Size();
    for (int row = 1; row <= size.row; ++row) {
      for (int col = 1; col <= size.col; ++col) {
        const Cell& wanted = model->Viewed(col, row);
        const VtEmulator::Cell& shown = terminal.At(col, row);
        if (!wanted.Known()) {
          ASSERT_EQ(shown.glyph, kUntouched) << col << "," << row;
          continue;
        }
        const bool blank = wanted.character == ' ' || wanted.character == 0;
        ASSERT_EQ(shown.glyph, blank ? U' ' : platform::CellGlyph(wanted.character))
            << col << "," << row;
        const VtEmulator::Cell alone = ColoursDrawnAlone(wanted);
        ASSERT_EQ(shown.background, alone.background) << col << "," << row;
        if (!blank) {
          ASSERT_EQ(shown.foreground, alone.foreground) << col << "," << row;
        }
      }
    }
    ASSERT_EQ(terminal.CursorCol(), model->ShownCursor().col);
    ASSERT_EQ(terminal.CursorRow(), model->ShownCursor().row);
    ASSERT_TRUE(terminal.Unknown().empty()) << terminal.Unknown().front();
  }

  std::unique_ptr<ScreenModel> model;
  std::unique_ptr<OutputBuffer> out;
  Renderer renderer;
  VtEmulator terminal;
};

VtEmulator::Cell ColoursDrawnAlone(const Cell& wanted) {
  if (wanted.colours == Colours::Default) return {};
  static std::map<std::uint8_t, VtEmulator::Cell> drawn;
  const auto known = drawn.find(wanted.attribute);
  if (known != drawn.end()) return known->second;
  Screen alone({1, 1});
  alone.Write(1, 1, "A", wanted.attribute);
  alone.Flush();
  return drawn[wanted.attribute] = alone.terminal.At(1, 1);
}

TEST(TerminalRender, ColoursInPcOrderBecomeAnsiCodes) {
  const struct {
    std::uint8_t attribute;
    const char* sgr;
  } cases[] = {
      {0x70, "\x1b[;30;47m"},  {0x07, "\x1b[;37;40m"},  {0x1F, "\x1b[;97;44m"},
      {0x4E, "\x1b[;93;41m"},  {0x36, "\x1b[;33;46m"},  {0xF0, "\x1b[;30;107m"},
      {0x8C, "\x1b[;91;100m"}, {0x5D, "\x1b[;95;45m"},  {0x21, "\x1b[;34;42m"},
      {0x63, "\x1b[;36;43m"},  {0x2A, "\x1b[;92;42m"},
  };
  for (const auto& c : cases) {
    Screen screen({10, 3});
    screen.Write(3, 2, "A", c.attribute);
    EXPECT_EQ(screen.Flush(), std::string("\x1b[2;3H") + c.sgr + "A\x1b[H")
        << int{c.attribute};
  }
}

TEST(TerminalRender, CellsShowCp852AsUtf8AndControlBytesAsPcGlyphs) {
  Screen screen({10, 1});
  screen.Write(1, 1, "\x01\x10\x11\x7f\xa0\xc4\xfe", 0x07);
  screen.Write(8, 1, std::string(1, '\0'), 0x07);
  screen.model->SetCursor({10, 1});
  EXPECT_EQ(screen.Flush(),
            "\x1b[H\x1b[;37;40m\u263A\u25BA\u25C4\u2302\u00E1\u2500\u25A0 \x1b[C");
}

// The colours stay set from one operation to the next: they change only
// where the cells need it, and go back to the terminal's own on demand.
TEST(TerminalRender, OnlyChangedCellsGoOutAndColoursOnlyWhenTheyChange) {
  Screen screen({20, 3});
  screen.Write(1, 1, "Hello", 0x70);
  screen.Write(6, 1, "!", 0x74);
  screen.model->SetCursor({7, 1});
  EXPECT_EQ(screen.Flush(), "\x1b[H\x1b[;30;47mHello\x1b[31m!");
  EXPECT_EQ(screen.Flush(), "");

  // 'e' becomes 'a', the 'l' written again is no change.
  screen.Write(2, 1, "al", 0x70);
  EXPECT_EQ(screen.Flush(), "\x1b[5D\x1b[30ma\x1b[4C");
  // Going back over a few unchanged cells in the current colours writes
  // them again rather than moving; a blank needs only its background.
  screen.Write(7, 1, "x", 0x74);
  screen.Write(8, 1, " ", 0x7C);
  screen.Write(9, 1, "y", 0x74);
  screen.Write(1, 2, "abc", 0x74);
  screen.model->SetCursor({4, 2});
  EXPECT_EQ(screen.Flush(), "\x1b[31mx y\r\nabc");
  screen.Write(3, 2, "C", 0x74);
  screen.Write(10, 2, "!", 0x74);
  screen.model->SetCursor({12, 2});
  EXPECT_EQ(screen.Flush(), "\x1b[DC\x1b[6C!\x1b[C");
  screen.ExpectShowsModel();

  screen.renderer.UseDefaultColours();
  EXPECT_EQ(screen.Output(), "\x1b[0m");
  screen.renderer.UseDefaultColours();
  EXPECT_EQ(screen.Output(), "");
  screen.Write(13, 2, "?", 0x74);
  screen.model->SetCursor({14, 2});
  EXPECT_EQ(screen.Flush(), "\x1b[C\x1b[31;47m?");
  // The restore (others) reset the colours: the next page cell sets them again.
  screen.terminal.Feed("\x1b[0m");
  screen.renderer.ColoursAreDefault();
  screen.Write(14, 2, "!", 0x74);
  screen.model->SetCursor({15, 2});
  EXPECT_EQ(screen.Flush(), "\x1b[31;47m!");
  screen.ExpectShowsModel();
  // Black on black is colours like any other: from it, only what differs.
  screen.Write(15, 2, "a", 0x00);
  screen.model->SetCursor({16, 2});
  EXPECT_EQ(screen.Flush(), "\x1b[30;40ma");
  screen.Write(16, 2, "b", 0x70);
  screen.model->SetCursor({17, 2});
  EXPECT_EQ(screen.Flush(), "\x1b[47mb");
  screen.ExpectShowsModel();
}

// A cell written into the last column leaves the terminal's cursor in a
// pending wrap; the echo goes on in the next row by CR LF (or LF where the
// tty returns the carriage), and back along the row by CR, never by CUB,
// whose start there differs from terminal to terminal.
TEST(TerminalRender, FromTheLastColumnTheCursorMovesOnByCarriageReturn) {
  const struct {
    bool rendererKnowsCrlf;
    Point cursor;
    const char* after;  // the bytes after the cell's own
  } cases[] = {
      {false, {1, 2}, "\r\n"},
      {true, {1, 2}, "\n"},
      {true, {3, 2}, "\n\x1b[2C"},
      {true, {75, 1}, "\r\x1b[74C"},
      {true, {1, 1}, "\r"},
  };
  for (const auto& c : cases) {
    Screen screen({80, 3}, true, true, c.rendererKnowsCrlf);
    screen.Write(79, 1, "a", 0x70);
    screen.model->SetCursor({80, 1});
    screen.Flush();
    screen.Write(80, 1, "b", 0x70);
    screen.model->SetCursor(c.cursor);
    EXPECT_EQ(screen.Flush(), std::string("b") + c.after) << c.cursor.col << "," << c.cursor.row;
    screen.ExpectShowsModel();
  }
}

TEST(TerminalRender, BlankRunsAreErasedWhereTheBackgroundColourEraseAllows) {
  {
    // The whole screen blank (a window that is the whole screen, cleared):
    // one erase of the screen; then only what differs from it.
    Screen screen({20, 3});
    screen.model->Fill({1, 1, 20, 3}, PaletteCell(' ', 0x70));
    EXPECT_EQ(screen.Flush(), "\x1b[;30;47m\x1b[2J\x1b[H");
    screen.ExpectShowsModel();
    screen.model->Fill({1, 1, 20, 3}, PaletteCell(' ', 0x70));  // as shown already
    EXPECT_EQ(screen.Flush(), "");
    screen.model->Fill({1, 1, 20, 3}, PaletteCell(' ', 0x70));
    screen.Write(2, 2, "x", 0x70);
    EXPECT_EQ(screen.Flush(), "\r\n\x1b[Cx\x1b[H");
    screen.model->Fill({1, 1, 20, 3}, PaletteCell(' ', 0x1F));
    EXPECT_EQ(screen.Flush(), "\x1b[97;44m\x1b[2J");
    screen.ExpectShowsModel();
  }
  {
    // A terminal smaller than the model shows it through a view (here its
    // columns 11..20, rows 2..3, where the cursor is): what decides is what
    // the terminal shows, not the model's top-left.
    Screen screen({20, 3});
    screen.NewTerminal(10, 2);
    screen.model->Fill({1, 1, 20, 3}, PaletteCell(' ', 0x70));
    screen.Write(2, 1, "x", 0x70);  // outside the view
    screen.model->SetCursor({20, 3});
    EXPECT_NE(screen.Flush().find("\x1b[2J"), std::string::npos);
    screen.model->Fill({1, 1, 20, 3}, PaletteCell(' ', 0x1F));
    screen.Write(15, 3, "y", 0x1F);  // in the view
    EXPECT_EQ(screen.Flush().find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(screen.terminal.RowText(1), std::string(10, ' '));
    EXPECT_EQ(screen.terminal.RowText(2), "    y     ");
    EXPECT_EQ(screen.terminal.At(1, 1).background, 44);
  }
  {
    // A window short of the whole screen: each of its rows erased, the
    // cells the console never had left alone.
    Screen screen({20, 3});
    screen.model->Fill({1, 1, 20, 2}, PaletteCell(' ', 0x70));
    EXPECT_EQ(screen.Flush(), "\x1b[H\x1b[;30;47m\x1b[K\n\x1b[K\x1b[H");
    screen.ExpectShowsModel();
  }
  {
    // Short of the right edge: ECH; a short run is written out.
    Screen screen({20, 2});
    screen.model->Fill({1, 1, 15, 1}, PaletteCell(' ', 0x70));
    screen.model->Fill({1, 2, 3, 2}, PaletteCell(' ', 0x70));
    EXPECT_EQ(screen.Flush(), "\x1b[H\x1b[;30;47m\x1b[15X\n   \x1b[H");
    screen.ExpectShowsModel();
  }
  {
    // Without BCE, blanks in colour are written; in default colours still erased.
    Screen screen({12, 2}, true, false);
    screen.model->Fill({1, 1, 12, 1}, PaletteCell(' ', 0x70));
    screen.model->Fill({1, 2, 12, 2}, DefaultCell(' '));
    EXPECT_EQ(screen.Flush(), "\x1b[H\x1b[;30;47m            \r\n\x1b[0m\x1b[K\x1b[H");
    screen.ExpectShowsModel();
    // Nor the whole screen in colour by one erase.
    screen.model->Fill({1, 1, 12, 2}, PaletteCell(' ', 0x70));
    EXPECT_EQ(screen.Flush(), "\n\x1b[30;47m            \x1b[H");
    screen.ExpectShowsModel();
  }
}

TEST(TerminalRender, NarrowScrollIsRedrawnAndLeavesTheCellsBesideIt) {
  Screen screen({20, 5});
  for (int row = 1; row <= 5; ++row) {
    screen.Write(4, row, "#", 0x07);
    screen.Write(5, row, "line " + std::to_string(row) + "    ", 0x1F);
    screen.Write(15, row, "#", 0x07);
  }
  screen.Flush();
  screen.model->ScrollWantedUp({5, 1, 14, 5}, PaletteCell(' ', 0x1F));
  screen.Flush();
  EXPECT_EQ(screen.terminal.RowsScrolledOff(), 0);
  screen.ExpectShowsModel();
  EXPECT_EQ(screen.terminal.RowText(1), "~~~#line 2    #~~~~~");
  EXPECT_EQ(screen.terminal.RowText(4), "~~~#line 5    #~~~~~");
  EXPECT_EQ(screen.terminal.RowText(5), "~~~#          #~~~~~");
}

TEST(TerminalRender, AOneColumnScrollMovesThatColumn) {
  Screen screen({20, 5});
  for (int row = 1; row <= 5; ++row) screen.Write(5, row, std::to_string(row), 0x1F);
  screen.Flush();
  screen.model->ScrollWantedUp({5, 1, 5, 5}, PaletteCell(' ', 0x1F));
  screen.Flush();
  screen.ExpectShowsModel();
  EXPECT_EQ(screen.terminal.RowText(1), "~~~~2~~~~~~~~~~~~~~~");
  EXPECT_EQ(screen.terminal.RowText(4), "~~~~5~~~~~~~~~~~~~~~");
  EXPECT_EQ(screen.terminal.RowText(5), "~~~~ ~~~~~~~~~~~~~~~");
}

TEST(TerminalRender, WholeRowsScrollByTheTerminal) {
  Screen screen({20, 5});
  for (int row = 1; row <= 5; ++row) screen.Write(1, row, "row " + std::to_string(row), 0x70);
  screen.Flush();
  // The whole screen: LF on the bottom row, the top row into the scrollback.
  screen.renderer.ScrollWholeRowsUp(1, 5, PaletteCell(' ', 0x70));
  EXPECT_EQ(screen.Output(), "\x1b[5H\n");
  EXPECT_EQ(screen.Flush(), "\x1b[H");
  EXPECT_EQ(screen.terminal.RowsScrolledOff(), 1);
  screen.ExpectShowsModel();
  // Rows 2..4 only: a scroll region, set back at once.
  screen.renderer.ScrollWholeRowsUp(2, 4, PaletteCell(' ', 0x70));
  EXPECT_EQ(screen.Output(), "\x1b[2;4r\x1b[4H\n\x1b[r");
  screen.Flush();
  screen.ExpectShowsModel();
  EXPECT_EQ(screen.terminal.RowText(2), "row 4~~~~~~~~~~~~~~~");
  EXPECT_EQ(screen.terminal.RowText(4), "                    ");
}

// After a resize every cell that nothing was written to is a blank in the
// terminal's default colours, to its last column and row: that is what the
// terminal is drawn to show outside the page.
TEST(TerminalRender, AfterAResizeTheUnwrittenCellsAreDefaultBlanks) {
  Screen screen({6, 2});
  screen.Write(1, 1, "page", 0x1F);
  screen.Flush();
  screen.model->Resize({9, 4});
  screen.model->WantUnwrittenAs(DefaultCell(' '));
  for (int row = 1; row <= 4; ++row) {
    for (int col = row == 1 ? 5 : 1; col <= 9; ++col) {
      SCOPED_TRACE(std::to_string(col) + "," + std::to_string(row));
      EXPECT_TRUE(std::as_const(*screen.model).Wanted(col, row) == DefaultCell(' '));
    }
  }
}

// A terminal that shrinks and grows again: the cells it could not show, and
// those written meanwhile beyond its edge, are drawn again; cells the model
// never had stay untouched. With the cursor beyond the smaller terminal's
// edge, the terminal shows the part of the model that ends at the cursor.
TEST(TerminalRender, ResizeKeepsTheHiddenCellsAndDrawsThemAgain) {
  Screen screen({20, 3});
  screen.Write(1, 1, "kept", 0x70);
  screen.Write(18, 3, "cut", 0x70);
  screen.Flush();
  screen.NewTerminal(10, 2);
  screen.Write(9, 2, "edge", 0x70);
  screen.model->SetCursor({13, 2});
  screen.Flush();
  EXPECT_EQ(screen.terminal.RowText(1), "t~~~~~~~~~");
  EXPECT_EQ(screen.terminal.RowText(2), "~~~~~edge~");
  EXPECT_EQ(screen.terminal.CursorCol(), 10);
  EXPECT_EQ(screen.model->Cursor(), (Point{13, 2}));

  screen.NewTerminal(24, 4);
  screen.Flush();
  screen.ExpectShowsModel();
  EXPECT_EQ(screen.terminal.RowText(1), "kept~~~~~~~~~~~~~~~~~~~~");
  EXPECT_EQ(screen.terminal.RowText(2), "~~~~~~~~edge~~~~~~~~~~~~");
  EXPECT_EQ(screen.terminal.RowText(3), "~~~~~~~~~~~~~~~~~cut~~~~");
  EXPECT_EQ(screen.terminal.RowText(4), "~~~~~~~~~~~~~~~~~~~~~~~~");

  // Wider and taller than the model has ever been: its rows are laid out
  // anew, every cell where it was.
  screen.NewTerminal(90, 26);
  screen.Flush();
  screen.ExpectShowsModel();
  EXPECT_EQ(screen.terminal.RowText(1), "kept" + std::string(86, '~'));
  EXPECT_EQ(screen.terminal.RowText(2), std::string(8, '~') + "edge" + std::string(78, '~'));
  EXPECT_EQ(screen.terminal.RowText(3), std::string(17, '~') + "cut" + std::string(70, '~'));
  EXPECT_EQ(screen.terminal.RowText(26), std::string(90, '~'));
}

// The cursor alone moving past the terminal's edge moves the view: the
// part of the model that ends at it is drawn, though no cell was written.
TEST(TerminalRender, ACursorPastTheEdgeMovesTheViewWithNoCellWritten) {
  Screen screen({20, 2});  // the page is as wide as the terminal was
  screen.NewTerminal(10, 2);
  screen.Write(1, 1, "abcdefghijklmn", 0x70);
  screen.Flush();
  EXPECT_EQ(screen.terminal.RowText(1), "abcdefghij");
  screen.model->SetCursor({14, 1});
  screen.Flush();
  EXPECT_EQ(screen.terminal.RowText(1), "efghijklmn");
  EXPECT_EQ(screen.terminal.CursorCol(), 10);
}

// A terminal smaller than the page, the cursor on its bottom row and page
// rows below it: the line feeds of the terminal's echo there move the view
// down the page, which stays as a terminal of its size would keep it; only
// at the page's bottom row does the page scroll, over its whole width.
// Grown back, the terminal shows the page with every echoed line where a
// page-sized one put it.
TEST(TerminalRender, EchoOnTheBottomRowOfASmallerTerminalMovesTheView) {
  Screen screen({20, 6});
  screen.model->Fill({1, 1, 20, 6}, PaletteCell(' ', 0x70));
  for (int row = 1; row <= 3; ++row) {
    screen.Write(1, row, "row " + std::to_string(row), 0x70);
    screen.Write(18, row, "r" + std::to_string(row), 0x70);  // right of the smaller terminal
  }
  screen.model->SetCursor({1, 4});
  screen.Flush();
  screen.NewTerminal(12, 3);
  screen.Flush();
  ASSERT_EQ(screen.terminal.RowText(1), "row 2       ");

  // Three lines typed in the terminal's line mode, echoed by the terminal.
  screen.renderer.UseDefaultColours();
  screen.Output();
  const std::string echo = "ab\ncd\nef\n";
  screen.terminal.Feed(echo);
  const Point end = screen.model->FollowEcho(reinterpret_cast<const std::uint8_t*>(echo.data()),
                                             echo.size(), true);
  screen.renderer.ForgetTerminalState();
  EXPECT_EQ(end, (Point{1, 3}));
  EXPECT_EQ(screen.model->Cursor(), (Point{1, 6}));
  screen.Flush();
  screen.ExpectShowsModel();
  EXPECT_EQ(screen.terminal.RowText(1), "cd          ");
  EXPECT_EQ(screen.terminal.RowText(2), "ef          ");

  screen.NewTerminal(20, 6);
  screen.Flush();
  screen.ExpectShowsModel();
  const char* const kPage[] = {"row 2            r2", "row 3            r3", "ab", "cd", "ef", ""};
  for (int row = 1; row <= 6; ++row) {
    std::string text = kPage[row - 1];
    text.resize(20, ' ');
    EXPECT_EQ(screen.terminal.RowText(row), text) << row;
  }
}

// A full page in 0x70 costs its visible characters and a few bytes a row.
TEST(TerminalRender, AFullPageCostsLittleMoreThanItsText) {
  Screen screen({80, 25});
  screen.model->Fill({1, 1, 80, 25}, PaletteCell(' ', 0x70));
  std::size_t visible = 0;
  for (int row = 1; row <= 25; ++row) {
    std::string text;
    for (int i = 0; i < 70; ++i) text += static_cast<char>('!' + (row + i) % 90);
    text[30] = static_cast<char>(0xA0);  // á: two bytes in UTF-8
    screen.Write(3, row, text, 0x70);
    visible += text.size() + 1;
  }
  const std::size_t bytes = screen.Flush().size();
  screen.ExpectShowsModel();
  EXPECT_LE(bytes, visible + 25 * 8 + 20) << "visible " << visible;
}

bool AllKnown(const ScreenModel& model, Rect area) {
  for (int row = area.top; row <= area.bottom; ++row) {
    for (int col = area.left; col <= area.right; ++col) {
      if (!model.Wanted(col, row).Known()) return false;
    }
  }
  return true;
}

// Random operations, checked after each flush against the emulator: whatever
// the mix, the terminal shows the model and nothing outside it changes.
TEST(TerminalRender, RandomOperationsShowTheModelAndTouchNothingElse) {
  for (const int crlf : {0, 1, 2}) {  // LF keeps the column; returns; returns, and the renderer knows
    for (const bool bce : {true, false}) {
      for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("crlf " + std::to_string(crlf) + " bce " + std::to_string(bce) + " seed " +
                     std::to_string(seed));
        std::mt19937 random(seed);
        auto upTo = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)) + 1; };
        const Point size{24, 7};
        Screen screen(size, crlf > 0, bce, crlf == 2);
        for (int step = 0; step < 150; ++step) {
          const std::uint8_t attribute = static_cast<std::uint8_t>(random());
          const int left = upTo(size.col), top = upTo(size.row);
          const Rect area{left, top, std::min(size.col, left + upTo(10)),
                          std::min(size.row, top + upTo(4))};
          switch (upTo(7)) {
            case 1:
            case 2: {
              std::string text;
              for (int i = upTo(14); i > 0; --i) text += static_cast<char>(random());
              screen.Write(left, top, text, attribute);
              break;
            }
            case 3: {
              const std::uint8_t fills[] = {' ', 0, 'x', 0xB0};
              screen.model->Fill(area, PaletteCell(fills[random() % 4], attribute));
              break;
            }
            case 4:
              // The layer scrolls what it has written; an unknown cell could
              // not be moved on the terminal.
              if (AllKnown(*screen.model, area)) {
                screen.model->ScrollWantedUp(area, PaletteCell(' ', attribute));
              }
              break;
            case 5:
              screen.renderer.ScrollWholeRowsUp(area.top, area.bottom, PaletteCell(' ', attribute));
              break;
            case 6:
              screen.model->Write({left, top}, reinterpret_cast<const std::uint8_t*>("ab c"), 4,
                                  DefaultCell(0));
              break;
            case 7:  // a clear of a window that is the whole screen
              screen.model->Fill({1, 1, size.col, size.row}, PaletteCell(' ', attribute));
              break;
          }
          screen.model->SetCursor({upTo(size.col), upTo(size.row)});
          if (upTo(2) == 1) {
            screen.Flush();
            ASSERT_NO_FATAL_FAILURE(screen.ExpectShowsModel()) << "step " << step;
          }
        }
      }
    }
  }
}

}  // namespace
