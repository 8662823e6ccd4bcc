// A real terminal emulator for tests: libvterm (the state machine that
// editors embed) fed with the bytes the console sends, so that a test
// compares what a terminal would show with what was meant, judged by an
// implementation that is not ours.
#pragma once

#include <memory>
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
  // `backgroundColourErase`: erasing fills with the current background;
  // libvterm always does, so without it an erase in a colour is noted as
  // unknown (such a terminal would erase in its default colours instead).
  VtEmulator(int cols, int rows, bool crlf = true, bool backgroundColourErase = true);
  ~VtEmulator();
  VtEmulator(VtEmulator&&) noexcept;
  VtEmulator& operator=(VtEmulator&&) noexcept;

  void Feed(std::string_view bytes);
  // A new size, as libvterm takes it: a grown area in the current colours,
  // as st fills it.
  void Resize(int cols, int rows);
  // Every cell shows `glyph` in the default colours; the cursor stays home.
  void Fill(char32_t glyph);

  Cell At(int col, int row) const;
  std::string RowText(int row) const;  // UTF-8
  int CursorCol() const;
  int CursorRow() const;
  int RowsScrolledOff() const;
  // The sequences and control bytes the terminal did not act on.
  const std::vector<std::string>& Unknown() const;

  struct State;  // libvterm's terminal and what the test notes beside it

 private:
  std::unique_ptr<State> state_;
};

}  // namespace test_support
