#include "bench/page_least.h"

#include <algorithm>
#include <string>

namespace bench {

namespace {

// A page as cells: one UTF-8 glyph a cell, blanks where it shows none.
using Row = std::vector<std::string>;
using Grid = std::vector<Row>;

// SGR black on light grey, the empty parameter first resetting whatever
// the shell left on (bold, underline, ...), as the program's first colours must.
constexpr const char* kPageColours = "\x1b[;30;47m";

std::string Blanks(int count) { return std::string(static_cast<std::size_t>(count), ' '); }

Grid CellsOf(const Page& page) {
  Grid grid(kPageRows, Row(kPageColumns, " "));
  for (std::size_t r = 0; r < page.rows.size() && r < kPageRows; ++r) {
    const std::string& text = page.rows[r];
    std::size_t col = 0;
    for (std::size_t i = 0; i < text.size() && col < kPageColumns; ++col) {
      const unsigned char lead = static_cast<unsigned char>(text[i]);
      const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      grid[r][col] = text.substr(i, length);
      i += length;
    }
  }
  return grid;
}

// 1-based columns of a row's first and last non-blank; 0 when it is blank.
int FirstText(const Row& row) {
  for (int col = 1; col <= kPageColumns; ++col) {
    if (row[col - 1] != " ") return col;
  }
  return 0;
}
int LastText(const Row& row, int from = 1, int to = kPageColumns) {
  for (int col = to; col >= from; --col) {
    if (row[col - 1] != " ") return col;
  }
  return 0;
}

std::string Cells(const Row& row, int from, int to) {
  std::string bytes;
  for (int col = from; col <= to; ++col) bytes += row[col - 1];
  return bytes;
}

std::string Csi(int number, char final) {
  return "\x1b[" + (number == 1 ? std::string() : std::to_string(number)) + final;
}

// The terminal's cursor, moved the cheapest way; `shown` are the cells the
// terminal shows, which a move to the right may write again instead.
class Writer {
 public:
  // `cursor` null: where the cursor stands is not known.
  Writer(const Grid& shown, const Page* cursor) : shown_(shown) {
    if (cursor != nullptr) Home(cursor->cursorCol, cursor->cursorRow);
  }

  void Append(const std::string& bytes) { bytes_ += bytes; }

  void MoveTo(int col, int row) {
    if (col == col_ && row == row_) return;
    std::string best = Place(col, row);
    auto consider = [&](const std::string& move) {
      if (move.size() < best.size()) best = move;
    };
    const bool known = row_ != 0;
    if (known && row == row_ && col > col_) consider(Forward(col_, col, row));
    if (known && row == row_ && col < col_) {
      consider(Csi(col_ - col, 'D'));  // CUB
      consider("\r" + Forward(1, col, row));
    }
    if (known && row == row_ + 1) consider("\r\n" + Forward(1, col, row));
    bytes_ += best;
    col_ = col;
    row_ = row;
  }

  // Writes cells from..to of `row` (the cursor stands at `from`).
  void Write(const Row& cells, int from, int to, int row) {
    bytes_ += Cells(cells, from, to);
    for (int col = from; col <= to; ++col) shown_[row - 1][col - 1] = cells[col - 1];
    col_ = to + 1;
  }

  // EL: the rest of the row blank in the page colours (background colour erase).
  void EraseRest(int row) {
    bytes_ += "\x1b[K";
    for (int col = col_; col <= kPageColumns; ++col) shown_[row - 1][col - 1] = " ";
  }

  void Home(int col = 1, int row = 1) {
    col_ = col;
    row_ = row;
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  static std::string Place(int col, int row) {  // CUP, parameters of 1 left out
    if (col == 1) return row == 1 ? "\x1b[H" : "\x1b[" + std::to_string(row) + "H";
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
  }
  std::string Forward(int from, int to, int row) const {
    if (from == to) return "";
    const std::string again = Cells(shown_[row - 1], from, to - 1);
    const std::string move = Csi(to - from, 'C');  // CUF
    return again.size() < move.size() ? again : move;
  }

  Grid shown_;
  std::string bytes_;
  int col_ = 0;  // unknown
  int row_ = 0;
};

std::string ClearThenText(const Grid& page, const Page& wanted, const Page* before) {
  Writer out(Grid(kPageRows, Row(kPageColumns, " ")), before);
  if (before == nullptr) out.Append(kPageColours);
  out.Append("\x1b[2J");  // ED 2; the cursor stays
  for (int row = 1; row <= kPageRows; ++row) {
    const int first = FirstText(page[row - 1]);
    if (first == 0) continue;
    out.MoveTo(first, row);
    out.Write(page[row - 1], first, LastText(page[row - 1]), row);
  }
  out.MoveTo(wanted.cursorCol, wanted.cursorRow);
  return out.Bytes();
}

std::string RowByRow(const Grid& page, const Page& wanted, const Grid* before,
                     const Page* cursor) {
  const Grid unknown(kPageRows, Row(kPageColumns, "?"));
  Writer out(before != nullptr ? *before : unknown, cursor);
  if (before == nullptr) out.Append(kPageColours);
  for (int row = 1; row <= kPageRows; ++row) {
    const Row& cells = page[row - 1];
    const Row& old = before != nullptr ? (*before)[row - 1] : unknown[row - 1];
    int first = 1;
    while (first <= kPageColumns && cells[first - 1] == old[first - 1]) ++first;
    if (first > kPageColumns) continue;
    int last = kPageColumns;
    while (cells[last - 1] == old[last - 1]) --last;
    // Blanks at the end of the changed part: EL where the row is blank from
    // there on and that is shorter than writing them.
    const int textEnd = std::max(LastText(cells, first, last), first - 1);
    const bool blankToEdge = LastText(cells, textEnd + 1) == 0;
    out.MoveTo(first, row);
    if (textEnd >= first) out.Write(cells, first, textEnd, row);
    if (last > textEnd) {
      if (blankToEdge && last - textEnd > 3) {
        out.EraseRest(row);
      } else {
        out.Write(cells, textEnd + 1, last, row);
      }
    }
  }
  out.MoveTo(wanted.cursorCol, wanted.cursorRow);
  return out.Bytes();
}

Page PageOf(std::vector<std::string> rows) {
  Page page;
  page.rows = std::move(rows);
  page.cursorRow = static_cast<int>(page.rows.size()) + 1;
  return page;
}

}  // namespace

Page FirstScreen() {
  Page page;
  page.rows = {Blanks(29) + "Porlanka -- beolvasás", "Adatfájl-név:"};
  page.cursorCol = 14;
  page.cursorRow = 2;
  return page;
}

// At its key wait: the result page's window is set already, with the
// cursor on its top-left cell.
Page ReadingPage() {
  Page page = PageOf({Blanks(29) + "Porlanka -- beolvasás", "Adatfájl-név:adat.txt", "N:3, H:5",
                      "  1.:   2|  3", "  2.:   3|  4", "  3.:   4|  5"});
  page.cursorRow = 1;
  return page;
}

Page ResultPage() {
  return PageOf({Blanks(31) + "Porlanka -- kiírás", "Kimeneti fájl neve:eredm.txt", "Db:2", "  1.:2",
                 "  2.:1", "Maximális érték:7"});
}

std::string LeastBytes(const Page& page, const Page* before) {
  const Grid cells = CellsOf(page);
  const Grid shown = before != nullptr ? CellsOf(*before) : Grid();
  const std::string clear = ClearThenText(cells, page, before);
  const std::string rows = RowByRow(cells, page, before != nullptr ? &shown : nullptr, before);
  return rows.size() < clear.size() ? rows : clear;
}

}  // namespace bench
