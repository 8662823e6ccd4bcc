// The least bytes that put a page of the program on an 80 x 25 terminal,
// worked out from what the page shows alone, without the console's
// renderer: the shorter of two plain encodings,
//   - clear then text: the page colours, ED 2, then each row's text from
//     its first to its last non-blank, reached the shortest way (CR LF,
//     CUF, CUB or CUP, from wherever the cursor is known to stand);
//   - row by row: each row that differs from what the terminal shows,
//     reached at its first differing column, its text up to the last
//     differing one, and EL where the old row reaches further.
// Either ends with the cursor placed where the page leaves it.
#pragma once

#include <string>
#include <vector>

namespace bench {

constexpr int kPageColumns = 80;
constexpr int kPageRows = 25;

// What a page shows: its rows (UTF-8, all black on light grey, trailing
// blanks left out) and where the cursor stands.
struct Page {
  std::vector<std::string> rows;
  int cursorCol = 1;
  int cursorRow = 1;
};

// The two pages of the example run (adat.txt, result file eredm.txt), and
// the first screen: the reading page's title and prompt.
Page FirstScreen();
Page ReadingPage();
Page ResultPage();

// The bytes of the shorter encoding of `page`; `before` is what the
// terminal shows already (in the page colours, which stay set), or null for
// a terminal of which nothing is known (its cursor included).
std::string LeastBytes(const Page& page, const Page* before = nullptr);

}  // namespace bench
