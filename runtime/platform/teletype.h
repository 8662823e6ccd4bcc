// How plain text moves a teletype's cursor over a screen, for every console
// that shows standard output at its cursor: CR, LF (with the tty's CR LF
// mapping or without), BS, TAB, other control characters (nothing), and the
// wrap past the right edge: held in the last column until the next
// character, as terminals do, or at once, as the PC console does. The caller
// puts the characters and scrolls where told.
#pragma once

#include "runtime/platform/console.h"

namespace platform {

class TeletypeCursor {
 public:
  struct Rules {
    bool newlineReturns;  // LF also goes to the row's start
    bool wrapAtOnce;      // past the right edge the cursor goes on to the next row at once
  };

  TeletypeCursor(Point at, Point size, Rules rules) : at_(at), size_(size), rules_(rules) {}

  // Where the next character goes; col is width + 1 while a wrap is pending.
  Point At() const { return at_; }
  // Where a terminal's cursor stands: in the last column while a wrap is pending.
  Point Shown() const { return {at_.col > size_.col ? size_.col : at_.col, at_.row}; }

  // Walks one character of text. `scroll()` scrolls the screen up one row
  // where the cursor must go below the bottom row (it then stays in the
  // bottom row); `put(at)` shows the character at `at`.
  template <typename Scroll, typename Put>
  void Take(char32_t character, Scroll&& scroll, Put&& put) {
    switch (character) {
      case '\r':
        at_.col = 1;
        return;
      case '\n':
        if (rules_.newlineReturns) at_.col = 1;
        Down(scroll);
        return;
      case '\b':
        if (at_.col > size_.col) at_.col = size_.col;
        if (at_.col > 1) --at_.col;
        return;
      case '\t': {
        const int next = ((at_.col - 1) / 8 + 1) * 8 + 1;
        at_.col = next > size_.col ? size_.col : next;
        return;
      }
      default:
        break;
    }
    if (character < 0x20 || character == 0x7F) return;  // other controls show nothing
    Show(scroll, put);
  }

  // A character shown at the cursor, whichever it is.
  template <typename Scroll, typename Put>
  void Show(Scroll&& scroll, Put&& put) {
    if (at_.col > size_.col) NextRow(scroll);  // the pending wrap
    put(at_);
    ++at_.col;
    if (rules_.wrapAtOnce && at_.col > size_.col) NextRow(scroll);
  }

 private:
  template <typename Scroll>
  void NextRow(Scroll&& scroll) {
    at_.col = 1;
    Down(scroll);
  }

  template <typename Scroll>
  void Down(Scroll&& scroll) {
    if (at_.row < size_.row) {
      ++at_.row;
    } else {
      scroll();
    }
  }

  Point at_;
  Point size_;
  Rules rules_;
};

}  // namespace platform
