// A small terminal emulator for tests: it understands the control sequences
// the console sends (cursor moves, erases, SGR colours, scroll margins) and
// keeps the cells they produce, so that a test can compare what a terminal
// would show with what was meant. Anything else it notes as unknown.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace test_support {

class VtEmulator {
 public:
  struct Cell {
    char32_t glyph = U' ';
    int foreground = -1;  // an SGR code (30..37, 90..97), or -1 for the default
    int background = -1;  // an SGR code (40..47, 100..107), or -1 for the default
  };

  // `crlf`: LF also returns the carriage, as a tty's output mapping does.
  // `backgroundColourErase`: erasing and scrolling fill with the current background.
  VtEmulator(int cols, int rows, bool crlf = true, bool backgroundColourErase = true);

  void Feed(std::string_view bytes);
  void Fill(char32_t glyph);

  const Cell& At(int col, int row) const { return cells_[Index(col, row)]; }
  std::string RowText(int row) const;  // UTF-8
  int CursorCol() const { return col_; }
  int CursorRow() const { return row_; }
  int RowsScrolledOff() const { return scrolledOff_; }
  const std::vector<std::string>& Unknown() const { return unknown_; }

 private:
  std::size_t Index(int col, int row) const {
    return static_cast<std::size_t>((row - 1) * cols_ + (col - 1));
  }
  void Put(char32_t glyph);
  void LineFeed();
  void ScrollRegionUp();
  void Erase(int col, int row);
  void Control(char final, const std::vector<int>& params, char marker, std::string_view whole);

  int cols_, rows_;
  bool crlf_, backgroundColourErase_;
  std::vector<Cell> cells_;
  int col_ = 1, row_ = 1;
  bool pendingWrap_ = false;
  int top_ = 1, bottom_;
  int foreground_ = -1, background_ = -1;
  int scrolledOff_ = 0;
  std::vector<std::string> unknown_;
  std::string partial_;  // an escape sequence or UTF-8 character cut between feeds
};

}  // namespace test_support
