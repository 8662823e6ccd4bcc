// The whole program as a user meets it: the built binary in a real terminal
// emulator (tmux), typed at with real keys, on real files and locks, down to
// the bytes of the result file, the error message and the exit code.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench/page_least.h"
#include "tests/support/child_process.h"
#include "tests/support/linux/command.h"
#include "tests/support/linux/open_elsewhere.h"
#include "tests/support/linux/program_run.h"

namespace {

using test_support::kExample;
using test_support::kReadingPage;
using test_support::kResultPage;
using test_support::TmuxSession;
using test_support::ProgramRun;
using test_support::WaitUntil;
using test_support::AfterAddress;
using test_support::LineOf;

using test_support::kProgramSource;

// The page colours 0x70 as the terminal shows them: black on light grey.
constexpr int kBlack = 30;
constexpr int kLightGrey = 47;


TEST_F(ProgramRun, ExampleRunShowsBothPagesAndWritesTheResultFile) {
  dir_.Write("adat.txt", kExample);
  Start();
  ReadData("adat.txt", "  3.:   4|  5");
  auto rows = Rows();
  for (std::size_t row = 0; row < kReadingPage.size(); ++row) EXPECT_EQ(rows[row], kReadingPage[row]);

  // The page's text, typed text included, is black on light grey, and so are
  // the blanks between. (tmux does not report blanks after a row's last
  // character, whatever their colour.)
  const auto cells = session_->StyledScreen();
  const struct {
    int row, col;
    bool blank;
  } kCells[] = {{1, 1, true}, {1, 30, false}, {1, 50, false}, {2, 1, false},
                {2, 14, false}, {2, 21, false}, {4, 1, true}, {4, 13, false}};
  for (const auto& at : kCells) {
    const auto& cell = cells[at.row - 1][at.col - 1];
    EXPECT_EQ(cell.background, kLightGrey) << "row " << at.row << " col " << at.col;
    if (!at.blank) {
      EXPECT_EQ(cell.foreground, kBlack) << "row " << at.row << " col " << at.col;
    }
  }

  WriteResult("eredm.txt");
  ASSERT_TRUE(ShowsText("Maximális érték:7"));
  rows = Rows();
  for (std::size_t row = 0; row < kResultPage.size(); ++row) EXPECT_EQ(rows[row], kResultPage[row]);
  EXPECT_EQ(dir_.Read("eredm.txt"), "2\r\n2 1 \r\n7\r\n");

  Press("y");
  EXPECT_EQ(ExitCode(), 0);
  rows = Rows();  // the last page stays on the terminal
  for (std::size_t row = 0; row < kResultPage.size(); ++row) EXPECT_EQ(rows[row], kResultPage[row]);
}

// Without a terminal (the keys piped in, as in a script) the run is its
// pages as plain lines, each row once, in order, without the blanks after
// its text and without a row that holds none: the transcript, byte for byte,
// whichever line end the keys come with (one Enter each).
TEST(ProgramWithoutATerminal, TheExampleRunIsItsPagesAsPlainLines) {
  for (const std::string end : {"\n", "\r\n", "\r"}) {
    SCOPED_TRACE(testing::PrintToString(end));
    test_support::ScratchDir dir;
    dir.Write("adat.txt", kExample);
    const test_support::ChildResult run = test_support::RunWithoutTerminal(
        {test_support::kProgram}, "adat.txt" + end + end + "eredm.txt" + end + end,
        test_support::OutputEnd::Gathered, dir.path());
    EXPECT_EQ(run.exitCode, 0);
    std::string transcript;
    for (const std::vector<std::string>* page : {&kReadingPage, &kResultPage}) {
      for (const std::string& row : *page) transcript += row + "\n";
    }
    EXPECT_EQ(run.output, transcript);
    EXPECT_EQ(dir.Read("eredm.txt"), test_support::kResult);
  }
}

// The cells with their colours and the cursor, as tmux has them.
struct Shown {
  std::vector<std::vector<TmuxSession::Cell>> cells;
  std::string cursor;
};

Shown ShownBy(const TmuxSession& tmux) {
  return {tmux.StyledScreen(), tmux.Tmux({"display-message", "-p", "#{cursor_x},#{cursor_y}"})};
}

void ExpectSameCells(const Shown& least, const Shown& program) {
  EXPECT_EQ(least.cursor, program.cursor);
  for (std::size_t row = 0; row < program.cells.size(); ++row) {
    for (std::size_t col = 0; col < program.cells[row].size(); ++col) {
      const auto& want = program.cells[row][col];
      const auto& got = least.cells[row][col];
      ASSERT_TRUE(got.glyph == want.glyph && got.foreground == want.foreground &&
                  got.background == want.background && got.captured == want.captured)
          << "row " << row + 1 << " col " << col + 1 << ": " << got.glyph << " " << got.foreground
          << "/" << got.background << " against the program's " << want.glyph << " "
          << want.foreground << "/" << want.background;
    }
  }
}

// The benchmark's least bytes for both pages of the example run, played in
// a terminal of their own (its cursor away from home: the least assumes
// nowhere), show the same cells, colours and cursor as the program does:
// what the benchmark measures the program against is the page.
TEST_F(ProgramRun, LeastBytesOfBothPagesShowWhatTheProgramShows) {
  dir_.Write("adat.txt", kExample);
  const bench::Page reading = bench::ReadingPage();
  dir_.Write("least1", bench::LeastBytes(reading));
  dir_.Write("least2", bench::LeastBytes(bench::ResultPage(), &reading));
  auto cursorAt = [](const TmuxSession& tmux, const std::string& at) {
    return WaitUntil(
        [&] { return tmux.Tmux({"display-message", "-p", "#{cursor_x},#{cursor_y}"}) == at + "\n"; },
        10000);
  };

  Start();
  ReadData("adat.txt", "  3.:   4|  5");
  ASSERT_TRUE(cursorAt(*session_, "0,0"));  // the key wait before the result page
  const Shown page1 = ShownBy(*session_);
  WriteResult("eredm.txt");
  ASSERT_TRUE(ShowsText("Maximális érték:7"));
  ASSERT_TRUE(cursorAt(*session_, "0,6"));
  const Shown page2 = ShownBy(*session_);

  const TmuxSession least(80, 25,
                          "cd '" + dir_.path() + "' && stty raw -echo && printf '\\033[12;40H' && cat least1 && "
                          "head -c 1 >/dev/null && "
                          "cat least2; exec sleep 600");
  ASSERT_TRUE(least.WaitForText("  3.:   4|  5"));
  ASSERT_TRUE(cursorAt(least, "0,0"));
  ExpectSameCells(ShownBy(least), page1);
  least.SendKeys({"x"});
  ASSERT_TRUE(least.WaitForText("Maximális érték:7"));
  ASSERT_TRUE(cursorAt(least, "0,6"));
  ExpectSameCells(ShownBy(least), page2);
}

// A name that cannot be opened, and a data file that another process has
// open without a lock: the prompt again on the next row.
TEST_F(ProgramRun, WrongNameAsksAgainWithoutAMessage) {
  dir_.Write("adat.txt", kExample);
  dir_.Write("nyitott.txt", kExample);
  const test_support::OpenElsewhere elsewhere(dir_.Path("nyitott.txt"), O_WRONLY | O_APPEND);
  Start();
  ReadData("nincs.txt", "Adatfájl-név:nincs.txt");
  ASSERT_TRUE(WaitUntil([&] { return Rows()[2] == "Adatfájl-név:"; }, 10000));
  Type("nyitott.txt");
  Press("Enter");
  ASSERT_TRUE(WaitUntil([&] { return Rows()[3] == "Adatfájl-név:"; }, 10000));
  Type("adat.txt");
  Press("Enter");
  ASSERT_TRUE(ShowsText("N:3, H:5"));
  const auto rows = Rows();
  EXPECT_EQ(rows[1], "Adatfájl-név:nincs.txt");
  EXPECT_EQ(rows[2], "Adatfájl-név:nyitott.txt");
  EXPECT_EQ(rows[3], "Adatfájl-név:adat.txt");
  EXPECT_EQ(rows[4], "N:3, H:5");
}

// Data files that read without an error stop: what the page echoes and what
// the result page then shows.
TEST_F(ProgramRun, DataFilesAreReadByTheNumberRules) {
  const struct {
    const char* what;
    std::string data;
    std::vector<std::string> echo;  // rows 3 onward of the reading page
    std::string resultFile;
  } kCases[] = {
      {"no items", "0 7\r\n", {"N:0, H:7"}, "0\r\n\r\n0\r\n"},
      {"trailing words", "2 5 darab es kapacitas\n1 3 elso\n2 4 masodik\n",
       {"N:2, H:5", "  1.:   1|  3", "  2.:   2|  4"}, "2\r\n2 1 \r\n7\r\n"},
      {"a number with a base prefix", "1 $A\n$A 9\n", {"N:1, H:10", "  1.:  10|  9"},
       "1\r\n1 \r\n9\r\n"},
      {"an item line with one number", "2 5\n3\n4 9\n1 1\n", {"N:2, H:5", "  1.:   3|  4", "  2.:   1|  1"},
       "2\r\n2 1 \r\n5\r\n"},
      {"an early end", "3 5\n2 3\n", {"N:3, H:5", "  1.:   2|  3", "  2.:   0|  0", "  3.:   0|  0"},
       "1\r\n1 \r\n3\r\n"},
  };
  for (const auto& run : kCases) {
    SCOPED_TRACE(run.what);
    dir_.Write("adat.txt", run.data);
    Start();
    ReadData("adat.txt", run.echo.back());
    const auto rows = Rows();
    for (std::size_t k = 0; k < run.echo.size(); ++k) EXPECT_EQ(rows[2 + k], run.echo[k]);
    WriteResult("eredm.txt");
    ASSERT_TRUE(ShowsText("Maximális érték:"));
    Press("y");
    EXPECT_EQ(ExitCode(), 0);
    EXPECT_EQ(dir_.Read("eredm.txt"), run.resultFile);
    unlink(dir_.Path("exit-code").c_str());
  }
}

// The message, and what the shell writes after the end, show in the
// terminal's own colours, not the page's.
TEST_F(ProgramRun, MalformedNumberStopsWith106) {
  dir_.Write("adat.txt", "2 5\n12abc 3\n");
  Start(80, 25, "; code=$?; printf Shell; (exit $code)");
  ReadData("adat.txt", "Runtime error 106 at $");
  EXPECT_EQ(ExitCode(), 106);
  ASSERT_TRUE(session_->WaitForText("Shell"));
  const auto rows = Rows();
  EXPECT_EQ(rows[2], "N:2, H:5");
  const auto cells = session_->StyledScreen();
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if (rows[row].rfind("Runtime error", 0) != 0 && rows[row].rfind("Shell", 0) != 0) continue;
    for (std::size_t col = 0; col < 5; ++col) {
      EXPECT_EQ(cells[row][col].foreground, -1) << rows[row];
      EXPECT_EQ(cells[row][col].background, -1) << rows[row];
    }
  }
}

TEST_F(ProgramRun, EleventhItemStopsWith201WhereItIsRead) {
  std::string data = "11 10\n";
  for (int k = 1; k <= 11; ++k) data += "1 " + std::to_string(k) + "\n";
  dir_.Write("adat.txt", data);
  Start(80, 40);
  ReadData("adat.txt", "Runtime error 201 at $");
  EXPECT_EQ(ExitCode(), 201);
  const auto rows = Rows();
  EXPECT_EQ(rows[12], " 10.:   1| 10");  // the ten items before it were echoed
  const auto message = MessageRows();
  ASSERT_EQ(message.size(), 4u) << testing::PrintToString(rows);
  EXPECT_TRUE(message[1].ends_with("  BEOLVASAS,  line " +
                                   std::to_string(LineOf(kProgramSource, "Targyak[I];  // the index")) +
                                   " of Porlanka_V2_DP"))
      << message[1];
  EXPECT_TRUE(message[2].ends_with(
      "  main,  line " + std::to_string(LineOf(kProgramSource, "  Beolvasas();")) + " of Porlanka_V2_DP"))
      << message[2];
  EXPECT_EQ(AfterAddress(message[3], "  "), "") << message[3];
}

TEST_F(ProgramRun, NegativeCapacityStopsInTheSolver) {
  dir_.Write("adat.txt", "1 -1\n2 3\n");
  Start();
  ReadData("adat.txt", "Runtime error 201 at $");
  EXPECT_EQ(ExitCode(), 201);
  const auto message = MessageRows();
  ASSERT_EQ(message.size(), 5u) << testing::PrintToString(Rows());
  EXPECT_NE(message[1].find("  OSSZEGYUJT,  line " +
                            std::to_string(LineOf(kProgramSource, "while (I > 0 && E(X, I) > 0)"))),
            std::string::npos);
  EXPECT_NE(message[2].find("  PORLANKA,  line " +
                            std::to_string(LineOf(kProgramSource, "Osszegyujt(E, H, N, TK, Db, ZSTK"))),
            std::string::npos);
  EXPECT_NE(message[3].find("  main,  line " +
                            std::to_string(LineOf(kProgramSource, "  Porlanka(H, N, Targyak"))),
            std::string::npos);
  // The reading page is never left: no result page was opened.
  EXPECT_FALSE(session_->WaitForText("Kimeneti", 200));
}

TEST_F(ProgramRun, ResultFileThatCannotBeWrittenStopsWithItsCode) {
  dir_.Write("adat.txt", kExample);
  mkdir(dir_.Path("mappa").c_str(), 0755);
  dir_.Write("foglalt.txt", "régi");
  const int held = open(dir_.Path("foglalt.txt").c_str(), O_RDONLY);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  dir_.Write("nyitott.txt", "régi");
  const test_support::OpenElsewhere elsewhere(dir_.Path("nyitott.txt"), O_RDONLY);

  const struct {
    const char* name;
    int code;
  } kCases[] = {{"mappa", 5}, {"nincs/eredm.txt", 3}, {"foglalt.txt", 5}, {"nyitott.txt", 5}};
  for (const auto& run : kCases) {
    SCOPED_TRACE(run.name);
    Start();
    ReadData("adat.txt", "  3.:   4|  5");
    WriteResult(run.name);
    ASSERT_TRUE(ShowsText("Runtime error " + std::to_string(run.code) + " at $"));
    EXPECT_EQ(ExitCode(), run.code);
    EXPECT_FALSE(session_->WaitForText("Db:", 200));  // nothing of the result page
    unlink(dir_.Path("exit-code").c_str());
  }
  EXPECT_EQ(dir_.Read("foglalt.txt"), "régi");  // a held file is not emptied
  EXPECT_EQ(dir_.Read("nyitott.txt"), "régi");  // nor one open elsewhere
  close(held);
}

// The empty result name (standard output) and the terminal opened by name
// alike: the result lines at the console's cursor, in the terminal's own
// colours.
TEST_F(ProgramRun, ResultOnTheTerminalComesAmongThePageRows) {
  dir_.Write("adat.txt", kExample);
  for (const char* name : {"", "/dev/tty"}) {
    SCOPED_TRACE(std::string("result name '") + name + "'");
    Start();
    ReadData("adat.txt", "  3.:   4|  5");
    WriteResult(name);
    ASSERT_TRUE(ShowsText("Maximális érték:7"));
    // The console and the result share one cursor: a result line written
    // without a line end is followed on its row by the next page row.
    const std::vector<std::string> expected = {std::string("Kimeneti fájl neve:") + name,
                                               "2", "Db:2", "  1.:2", "2   2.:1", "1",
                                               "Maximális érték:7", "7"};
    ASSERT_TRUE(WaitUntil([&] { return Rows()[8] == "7"; }, 5000))
        << testing::PrintToString(Rows());
    const auto rows = Rows();
    for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(rows[1 + k], expected[k]);
    // The result lines are in the terminal's own colours, the page rows in the page's.
    const auto cells = session_->StyledScreen();
    for (int row : {2, 6, 8}) {
      EXPECT_EQ(cells[row][0].foreground, -1) << "row " << row;
      EXPECT_EQ(cells[row][0].background, -1) << "row " << row;
    }
    EXPECT_EQ(cells[3][0].background, kLightGrey);
    Press("y");
    EXPECT_EQ(ExitCode(), 0);
    unlink(dir_.Path("exit-code").c_str());
  }
}

// The data typed at the terminal opened by name, then a result file by
// name: the terminal's device is given up with its file, so the result
// file (which takes the same descriptor) gets the result.
TEST_F(ProgramRun, DataTypedAtTheTerminalByNameThenAResultFile) {
  Start();
  ReadData("/dev/tty", "Adatfájl-név:/dev/tty");
  for (const char* line : {"3 5", "2 3", "3 4", "4 5"}) {
    Type(line);
    Press("Enter");
  }
  ASSERT_TRUE(ShowsText("  3.:   4|  5")) << testing::PrintToString(Rows());
  WriteResult("eredm.txt");
  ASSERT_TRUE(ShowsText("Maximális érték:7"));
  Press("y");
  EXPECT_EQ(ExitCode(), 0);
  EXPECT_EQ(dir_.Read("eredm.txt"), kResult);
}

TEST_F(ProgramRun, RedirectedOutputCarriesTheWholeMessage) {
  dir_.Write("adat.txt", "1 11\n1 1\n");
  Start(80, 25, " > uzenet.txt");
  ReadData("adat.txt", "  1.:   1|  1");
  EXPECT_EQ(ExitCode(), 201);
  const std::string message = dir_.Read("uzenet.txt");
  EXPECT_EQ(message.rfind("Runtime error 201 at $", 0), 0u) << message;
  EXPECT_TRUE(message.ends_with("\r\n\r\n")) << message;
  EXPECT_NE(message.find("  PORLANKA,  line "), std::string::npos) << message;
  for (const auto& row : Rows()) EXPECT_EQ(row.find("Runtime error"), std::string::npos);
}

}  // namespace
