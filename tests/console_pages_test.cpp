// UjLap and BillreVar on the in-memory console: the page's window, colours,
// pause or key wait and centred title.
#include <string>

#include "Rutinok/AltRutinok.h"
#include "runtime/platform/scan_codes.h"
#include "runtime/textfile.h"
#include "tests/support/console_rig.h"

namespace test_support {
namespace {

namespace scan = platform::scan;

// The blanks left of the 80 columns are halved and an odd one goes to the right: a title of 21
// characters leaves 59, so 29 stand before it and 30 after it, which gives columns 30 to 50.
TEST(UjLap, CentresTheTitleOnTheClearedPage) {
  struct Case {
    std::string title;
    int first;  // columns the title occupies
    int last;
  };
  const Case cases[] = {
      {"Porlanka -- beolvas\xA0s", 30, 50},
      {"Porlanka -- ki\xA1r\xA0s", 32, 49},
      {"", 41, 40},  // 40 blanks and the line end
      {std::string(79, 'T'), 1, 79},
  };
  for (const Case& c : cases) {
    StartedConsole rig(ScreenOf(120, 50));
    rig.Paint('x', 0x1E);
    UjLap(rt::Text(c.title), 1);
    EXPECT_EQ(rt::InOutRes, 0);
    const std::string row1 = std::string(static_cast<std::size_t>(c.first - 1), ' ') + c.title +
                             std::string(static_cast<std::size_t>(80 - c.last), ' ');
    EXPECT_EQ(rig.console.RowText(1, 1, 80), row1);
    for (int col = 1; col <= 80; ++col) EXPECT_EQ(rig.console.At(col, 1).attr, 0x70) << col;
    EXPECT_TRUE(rig.AllCells({1, 2, 80, 25}, {' ', 0x70})) << c.title;
    EXPECT_TRUE(rig.AllCells({81, 1, 120, 50}, {'x', 0x1E})) << c.title;
    EXPECT_TRUE(rig.AllCells({1, 26, 80, 50}, {'x', 0x1E})) << c.title;
    EXPECT_EQ(rig.console.Cursor(), (Point{1, 2})) << c.title;
  }
}

TEST(UjLap, OnA80By24ConsoleThePageIsTheWholeShownConsole) {
  StartedConsole rig(ScreenOf(80, 24));
  rig.Paint('x', 0x1E);
  UjLap(rt::Text("Porlanka -- beolvas\xA0s"), 1);
  EXPECT_EQ(rig.console.RowText(1, 30, 50), "Porlanka -- beolvas\xA0s");
  EXPECT_TRUE(rig.AllCells({1, 2, 80, 24}, {' ', 0x70}));
  std::string lines;
  for (int i = 2; i <= 25; ++i) lines += "line " + std::to_string(i) + "\r\n";
  rt::WriteText(rt::ConsoleOutput(), lines);
  rt::EndWrite(rt::ConsoleOutput());
  EXPECT_EQ(rig.console.RowText(1, 1, 7), "line 3 ") << "the title left the top";
  EXPECT_EQ(rig.console.RowText(23, 1, 8), "line 25 ");
  EXPECT_TRUE(rig.AllCells({1, 24, 80, 24}, {' ', 0x70}));
}

TEST(UjLap, PausesInStepsOf100MsOrWaitsForAKey) {
  struct Case {
    std::int16_t varakozas;
    std::uint64_t sleptMs;  // 0: a key wait
  };
  for (const Case c : {Case{1, 100}, Case{655, 65500}, Case{0, 0}, Case{-1, 0}, Case{-32768, 0}}) {
    StartedConsole rig;
    // A key wait takes this one event and a pause leaves it, so the count of pending events tells
    // the two apart. Without it the key wait would throw.
    rig.console.Press(16, 'q');
    UjLap(rt::Text("T"), c.varakozas);
    EXPECT_EQ(rig.console.TotalSleptMs(), c.sleptMs) << c.varakozas;
    EXPECT_EQ(rig.console.PendingEvents(), c.sleptMs == 0 ? 0u : 1u) << c.varakozas;
  }
}

// 656 is the first value over the limit, since 656 * 100 is 65600. The stop ends the process, so
// the rig is built inside the statement that runs in the child.
TEST(UjLapDeathTest, PauseOfMoreThan65535MsIsARangeErrorStop) {
  for (const std::int16_t varakozas : {std::int16_t{656}, std::int16_t{32767}}) {
    EXPECT_EXIT(
        {
          StartedConsole rig;
          UjLap(rt::Text("T"), varakozas);
        },
        testing::ExitedWithCode(201), "")
        << varakozas;
  }
}

TEST(UjLap, PreviousPageStaysDuringTheKeyWait) {
  StartedConsole rig(ScreenOf(120, 50));
  rig.Paint('x', 0x1E);
  rig.console.SetCursor({5, 30});
  // The throw leaves UjLap in the middle of its key wait, so the checks below see what comes
  // before it: colours and window are set and the cursor is home, while the clearing has to wait
  // for the key.
  EXPECT_THROW(UjLap(rt::Text("T"), 0), std::logic_error) << "no key is scripted";
  EXPECT_EQ(rt::TextAttr, 0x70);
  EXPECT_TRUE(rig.AllCells({1, 1, 120, 50}, {'x', 0x1E}));
  EXPECT_EQ(rig.console.Cursor(), (Point{1, 1})) << "the window was set before the wait";
}

TEST(UjLap, KeysTypedDuringThePauseAreTheNextLinesFirstKeys) {
  StartedConsole rig;
  rig.console.Type("ab\r");
  UjLap(rt::Text("Porlanka -- beolvas\xA0s"), 1);
  EXPECT_EQ(rt::ReadText(rt::ConsoleInput(), 255).View(), "ab");
  rt::SkipLine(rt::ConsoleInput());
  EXPECT_EQ(rig.console.RowText(2, 1, 3), "ab ");
}

// Such a key gives two bytes, 0 and then its code. The wait takes only the 0, so the code, ; for
// F1 and H for Up, becomes the first byte of the next line.
TEST(BillreVar, ExtendedKeyLeavesItsCodeForTheNextLine) {
  struct Case {
    std::uint8_t scanCode;
    const char* line;
  };
  for (const Case c : {Case{scan::kF1, ";x"}, Case{scan::kUp, "Hx"}}) {
    StartedConsole rig;
    rig.console.Tap(c.scanCode, 0, platform::kEnhancedKey);
    rig.console.Type("x\r");
    BillreVar();
    EXPECT_EQ(rt::ReadText(rt::ConsoleInput(), 255).View(), c.line);
    rt::SkipLine(rt::ConsoleInput());
    EXPECT_EQ(rt::InOutRes, 0);
  }
}

TEST(BillreVar, ModifiersAloneDoNotEndTheWait) {
  StartedConsole rig;
  rig.console.Tap(scan::kLeftShift, 0, platform::kShiftPressed);
  rig.console.Tap(scan::kCtrl, 0, platform::kLeftCtrlPressed);
  rig.console.Tap(scan::kAlt, 0, platform::kLeftAltPressed);
  rig.console.Tap(scan::kCapsLock);
  // The throw is the sign of success: the wait went past all four taps and ran out of events
  // instead of returning.
  EXPECT_THROW(BillreVar(), std::logic_error);
}

}  // namespace
}  // namespace test_support
