// How plain text moves a teletype's cursor over a screen: CR, LF (with the
// tty's CR LF mapping or without), BS, TAB, and the wrap after the right
// edge. The caller puts the characters and scrolls where told.
#pragma once

#include "runtime/platform/console.h"

namespace platform::terminal {

class TeletypeCursor {
 public:
  TeletypeCursor(Point at, Point size, bool newlineReturns)
      : at_(at), size_(size), newlineReturns_(newlineReturns) {}

  // Where the next character goes; col is width + 1 while a wrap is pending.
  Point At() const { return at_; }
  // Where a terminal's cursor stands: in the last column while a wrap is pending.
  Point Shown() const { return {at_.col > size_.col ? size_.col : at_.col, at_.row}; }

  // Each returns true when the screen must first scroll up one; the cursor
  // then stays in the bottom row.
  bool LineFeed() {
    if (newlineReturns_) at_.col = 1;
    return Down();
  }
  // Before a character: a pending wrap goes to the next row's start.
  bool BeforeCharacter() {
    if (at_.col <= size_.col) return false;
    at_.col = 1;
    return Down();
  }

  void CarriageReturn() { at_.col = 1; }
  void Backspace() {
    if (at_.col > size_.col) at_.col = size_.col;
    if (at_.col > 1) --at_.col;
  }
  void Tab() {
    const int next = ((at_.col - 1) / 8 + 1) * 8 + 1;
    at_.col = next > size_.col ? size_.col : next;
  }
  // After a character, or a cell the character took.
  void Advance() { ++at_.col; }

 private:
  bool Down() {
    if (at_.row < size_.row) {
      ++at_.row;
      return false;
    }
    return true;
  }

  Point at_;
  Point size_;
  bool newlineReturns_;
};

}  // namespace platform::terminal
