// The line input of the console input channel: typed keys in, the line handed
// to the reader and the echo on the screen out.
#include <stdexcept>
#include <string>

#include "runtime/platform/scan_codes.h"
#include "tests/support/console_rig.h"
#include "tests/support/key_script.h"

namespace test_support {
namespace {

namespace scan = platform::scan;

TEST(LineInput, EnterOnAnEmptyLineHandsOverTheLineEndAlone) {
  ConsoleRig rig;
  rig.console.SetCursor({10, 5});
  rig.console.Type("\r");
  EXPECT_EQ(rig.ReadLine(), "\r\n");
  EXPECT_EQ(rig.console.Cursor(), (Point{1, 6}));
}

TEST(LineInput, EchoFollowsThePromptOnItsRowInTheTextColour) {
  ConsoleRig rig;
  rt::TextAttr = 0x70;
  rig.Write("Name:");
  EXPECT_EQ(rig.console.RowText(1, 1, 5), "Name:") << "the prompt is out before the input";
  rig.console.Type("abc\r");
  EXPECT_EQ(rig.ReadLine(), "abc\r\n");
  EXPECT_EQ(rig.console.RowText(1, 1, 9), "Name:abc ");
  EXPECT_EQ(rig.console.At(8, 1), (Cell{'c', 0x70}));
  EXPECT_EQ(rig.console.Cursor(), (Point{1, 2}));
}

TEST(LineInput, EditingKeys) {
  struct Case {
    const char* name;
    const char* keys;  // before the Enter that ends the line
    std::string line;  // without the line end
    std::string echo;  // row 1 from column 6, after the prompt
  };
  const Case cases[] = {
      {"typing after Left Left overwrites", "abc{Left}{Left}X", "aXc", "aXc  "},
      {"Backspace after Left Left does nothing", "abc{Left}{Left}\bX", "aXc", "aXc  "},
      {"Backspace at the end blanks the last character", "abc\b", "ab", "ab   "},
      {"19 deletes like Backspace", "abc\x13\x13", "a", "a    "},
      {"Esc after Left empties the line and blanks the echo", "abc{Left}\033d", "d", "d    "},
      {"25 erases like Esc", "abc\031de", "de", "de   "},
      {"26 does nothing", "a\032b", "ab", "ab   "},
      {"Home, then End", "abc{Home}XY{End}d", "XYcd", "XYcd "},
      {"Right steps over the line, never past its end", "abc{Home}{Right}Z{Right}{Right}d", "aZcd",
       "aZcd "},
      {"Left at the line's start does nothing", "{Left}a", "a", "a    "},
      {"Enter after Left hands over the whole line", "abc{Left}{Left}", "abc", "abc  "},
      {"keypad slash types a slash", "a{KpSlash}", "a/", "a/   "},
      {"other extended keys do nothing", "a{Up}{Del}{F5}b", "ab", "ab   "},
      {"a tab is stored and shown as a cell holding 9", "a\tb", "a\tb", "a\tb  "},
      {"7 is stored and shows nothing", "a\ab", "a\ab", "ab   "},
  };
  for (const Case& c : cases) {
    ConsoleRig rig;
    rig.Write("Name:");
    TypeScript(rig.console, c.keys);
    rig.console.Type("\r");
    EXPECT_EQ(rig.ReadLine(), c.line + "\r\n") << c.name;
    EXPECT_EQ(rig.console.RowText(1, 6, 10), c.echo) << c.name;
    EXPECT_EQ(rig.console.Cursor(), (Point{1, 2})) << c.name;
  }
}

// The console's cursor when the line input waits for its next key and none
// is left: the in-memory console's wait then throws.
Point CursorAtTheNextKey(ConsoleRig& rig) {
  rt::TextFile f;
  OpenWithConsoleDriver(f, rt::kModeInput);
  EXPECT_THROW(f.transferHook(f), std::logic_error);
  return rig.console.Cursor();
}

// The row that shows `prompt` from column 1, 0 for none.
int RowOf(const platform::MemoryConsole& console, const std::string& prompt) {
  for (int row = 1; row <= 25; ++row) {
    if (console.RowText(row, 1, static_cast<int>(prompt.size())) == prompt) return row;
  }
  return 0;
}

// A name typed after a 13-byte prompt at 80 x 25 that wraps into the next
// row (66 b, then cdef: c in column 80, def below), edited across the wrap
// and over control bytes; once with the prompt on row 2, once on the bottom
// row, where the wrap scrolls the window. Each key acts where the screen
// shows the edit position, and the screen shows the line the reader gets.
TEST(LineInput, EditsFollowTheEchoOverItsWrapAndTheWindowsScrolls) {
  const std::string prompt = "Adatfajl-nev:";
  const std::string b66(66, 'b');
  const std::string name = b66 + "cdef";
  struct Case {
    const char* what;
    std::string keys;  // before the Enter that ends the line
    Point waits;       // the cursor before the next key: column, rows below the prompt
    std::string line;  // without the line end
    std::string echo;  // the prompt's row after the prompt
    std::string below; // the row below it
    int rows;          // of the echo: Enter leaves the cursor at the left column below them
  };
  const std::string left4 = "{Left}{Left}{Left}{Left}";
  const Case cases[] = {
      {"Home goes back to the line's start", name + "{Home}X", {15, 0}, "X" + name.substr(1),
       "X" + b66.substr(1) + "c", "def", 2},
      {"Left x4 goes back into the row above", name + left4 + "Y", {1, 1}, b66 + "Ydef", b66 + "Y",
       "def", 2},
      {"Backspace x4 blanks the end of the row above", name + "\b\b\b\b", {80, 0}, b66, b66, "", 1},
      {"and typing goes on in that cell", name + "\b\b\b\bY", {1, 1}, b66 + "Y", b66 + "Y", "", 2},
      {"Esc blanks both rows and goes back to the line's start", name + "\033ad", {16, 0}, "ad",
       "ad", "", 1},
      {"Right goes on into the row below", name + left4 + "{Right}{Right}{Right}{Right}g", {5, 1},
       name + "g", b66 + "c", "defg", 2},
      {"End after Home", name + "{Home}{End}g", {5, 1}, name + "g", b66 + "c", "defg", 2},
      {"Enter after Home ends below the whole echo", name + "{Home}", {14, 0}, name, b66 + "c",
       "def", 2},
      {"a deleted 10 takes the cursor back to where it was typed", "ab\n\b", {16, 0}, "ab", "ab",
       "", 1},
      {"Left over a 10 stands where it was typed", "ab\ncd{Left}{Left}{Left}X", {17, 0}, "abXcd",
       "abX", std::string(15, ' ') + "cd", 2},
      {"a deleted 7 leaves the character before it", "ab\a\bc", {17, 0}, "abc", "abc", "", 1},
      {"a deleted 7 blanks the character it was typed over", "abc{Home}{Right}{Right}\a\b",
       {16, 0}, "ab", "ab", "", 1},
      {"a deleted 10 blanks the character it was typed over", "abc{Home}{Right}{Right}\n\b",
       {16, 0}, "ab", "ab", "", 1},
      {"a deleted 7 in the last column scrolls nothing", b66 + "\a\bc", {1, 1}, b66 + "c",
       b66 + "c", "", 2},
      {"a deleted tab blanks its cell", "ab\t\bc", {17, 0}, "abc", "abc", "", 1},
  };
  auto padded = [](std::string row) {
    row.resize(80, ' ');
    return row;
  };
  for (const bool onBottomRow : {false, true}) {
    const std::string before = std::string(onBottomRow ? 24 : 1, '\n') + "\r" + prompt;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (onBottomRow ? ", prompt on the bottom row" : ""));
      {
        ConsoleRig rig;
        rig.Write(before);
        TypeScript(rig.console, c.keys);
        const Point waits = CursorAtTheNextKey(rig);
        EXPECT_EQ(waits, (Point{c.waits.col, RowOf(rig.console, prompt) + c.waits.row}));
      }
      ConsoleRig rig;
      rig.Write(before);
      TypeScript(rig.console, c.keys);
      rig.console.Type("\r");
      EXPECT_EQ(rig.ReadLine(), c.line + "\r\n");
      const int promptRow = onBottomRow ? 25 - c.rows : 2;
      EXPECT_EQ(rig.console.RowText(promptRow), padded(prompt + c.echo));
      EXPECT_EQ(rig.console.RowText(promptRow + 1), padded(c.below));
      EXPECT_EQ(rig.console.Cursor(), (Point{1, promptRow + c.rows}));
    }
  }
}

TEST(LineInput, KeypadEnterEndsTheLine) {
  ConsoleRig rig;
  TypeScript(rig.console, "ab{KpEnter}");
  EXPECT_EQ(rig.ReadLine(), "ab\r\n");
}

TEST(LineInput, TypedLineFeedIsStoredAndMovesTheEchoDown) {
  ConsoleRig rig;
  rig.console.SetCursor({5, 1});
  rig.console.Type("a\nb\r");
  EXPECT_EQ(rig.ReadLine(), "a\nb\r\n");
  EXPECT_EQ(rig.console.At(5, 1).ch, 'a');
  EXPECT_EQ(rig.console.At(6, 2).ch, 'b');
}

TEST(LineInput, TakesAtMost254TypedBytes) {
  ConsoleRig rig;
  rig.Write("Name:");
  std::string typed;
  for (int i = 0; i < 260; ++i) typed.push_back(static_cast<char>('a' + i % 26));
  rig.console.Type(typed);
  rig.console.Type("\r");
  EXPECT_EQ(rig.ReadLine(), typed.substr(0, 254) + "\r\n");
  // 5 prompt cells and 254 echoed ones: the last at column 19 of row 4.
  EXPECT_EQ(rig.console.At(19, 4).ch, static_cast<std::uint8_t>(typed[253]));
  EXPECT_EQ(rig.console.At(20, 4).ch, ' ') << "the 255th byte was echoed";
  EXPECT_EQ(rig.console.Cursor(), (Point{1, 5}));
}

TEST(LineInput, EditingStillWorksOnAFullLine) {
  ConsoleRig rig;
  rig.console.Type(std::string(256, 'x') + "\b" + "yz\r");
  EXPECT_EQ(rig.ReadLine(), std::string(253, 'x') + "y\r\n");
}

TEST(LineInput, EchoWrapsAndScrollsInsideTheWindow) {
  ConsoleRig rig;
  rig.Paint('#', 0x1E);
  rt::Window(11, 3, 20, 4);
  rt::TextAttr = 0x70;
  rt::ClrScr();
  rig.Write("top\r\n");
  rig.console.Type("0123456789AB\r");
  EXPECT_EQ(rig.ReadLine(), "0123456789AB\r\n");
  EXPECT_EQ(rig.console.RowText(3, 11, 20), "AB        ");
  EXPECT_EQ(rig.console.RowText(4, 11, 20), "          ");
  EXPECT_EQ(rig.console.Cursor(), (Point{11, 4}));
  EXPECT_EQ(rig.console.RowText(3, 1, 10), std::string(10, '#'));
  EXPECT_EQ(rig.console.RowText(2, 11, 20), std::string(10, '#'));
}

// In a window of 10 x 2 a line of 25 bytes scrolls its start out; Home then
// puts the cursor on the window's top row, never outside the window.
TEST(LineInput, APlaceScrolledOutOfTheWindowIsTakenAsItsTopRow) {
  ConsoleRig rig;
  rig.Paint('#', 0x1E);
  rt::Window(11, 3, 20, 4);
  rt::TextAttr = 0x70;
  rt::ClrScr();
  TypeScript(rig.console, "abcdefghijklmnopqrstuvwxy{Home}X\r");
  EXPECT_EQ(rig.ReadLine(), "Xbcdefghijklmnopqrstuvwxy\r\n");
  EXPECT_EQ(rig.console.RowText(3, 11, 20), "uvwxy     ");
  EXPECT_TRUE(rig.AllCells({1, 1, 80, 2}, {'#', 0x1E}));
  EXPECT_TRUE(rig.AllCells({1, 3, 10, 25}, {'#', 0x1E}));
  EXPECT_EQ(rig.console.Cursor(), (Point{11, 4}));
}

TEST(LineInput, CodeLeftPendingAtAKeyWaitIsTheFirstTypedByte) {
  struct Case {
    std::uint8_t scanCode;
    char typed;
  };
  for (const Case c : {Case{scan::kF1, ';'}, Case{scan::kUp, 'H'}}) {
    ConsoleRig rig;
    rig.console.Tap(c.scanCode, 0, platform::kEnhancedKey);
    EXPECT_EQ(rt::ReadKey(), 0) << "the key wait";
    rig.console.Type("a\r");
    EXPECT_EQ(rig.ReadLine(), std::string(1, c.typed) + "a\r\n");
    EXPECT_EQ(rig.console.At(1, 1).ch, c.typed);
  }
}

TEST(LineInput, KeysTypedDuringADelayReachTheNextLine) {
  ConsoleRig rig;
  rig.console.Type("ab\r");
  rt::Delay(100);
  EXPECT_EQ(rig.console.TotalSleptMs(), 100u);
  EXPECT_EQ(rig.ReadLine(), "ab\r\n");
}

}  // namespace
}  // namespace test_support
