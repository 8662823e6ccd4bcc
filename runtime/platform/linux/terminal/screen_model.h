// The terminal's cells as the console knows them, twice: what the console
// wants shown, and what the terminal shows now as far as we know. The
// renderer puts the differences on the terminal. Cells nobody has written
// are unknown in both and never touched.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "runtime/platform/console.h"

namespace platform::terminal {

enum class Colours : std::uint8_t {
  Unknown,  // nobody knows what the terminal shows there
  Palette,  // the attribute byte's two colours
  Default,  // the terminal's own default colours
};

// Trivial on purpose: the grids are large and only the part in use is ever
// initialised (Cell{} is an unknown cell).
struct Cell {
  std::uint8_t character;
  std::uint8_t attribute;
  Colours colours;

  bool Known() const { return colours != Colours::Unknown; }
  bool operator==(const Cell&) const = default;
};

constexpr Cell PaletteCell(std::uint8_t character, std::uint8_t attribute) {
  return {character, attribute, Colours::Palette};
}
constexpr Cell DefaultCell(std::uint8_t character) { return {character, 0, Colours::Default}; }

class ScreenModel {
 public:
  // The largest terminal the model keeps; a larger one is used in part.
  static constexpr int kMaxColumns = 512;
  static constexpr int kMaxRows = 256;

  ScreenModel();

  // The terminal's size now: the part of the model that is drawn.
  Point Size() const { return size_; }
  // Takes a new size. The model keeps every cell of the largest size it has
  // had (its reach): wanted cells that a smaller terminal cannot show stay,
  // to be drawn again when it grows; cells new to the reach are unknown; what
  // the terminal shows becomes unknown everywhere (terminals reflow or clear
  // on resize).
  void Resize(Point size);
  // Everything the terminal shows becomes unknown (it must be drawn again).
  void ForgetShown();

  // The console's cursor, anywhere in the reach; the terminal shows it at
  // the nearest cell of its own (ShownCursor).
  Point Cursor() const { return cursor_; }
  Point ShownCursor() const;
  void SetCursor(Point at);  // clamped to the reach

  Cell& Wanted(int col, int row) { return wanted_[Index(col, row)]; }
  const Cell& Wanted(int col, int row) const { return wanted_[Index(col, row)]; }
  Cell& Shown(int col, int row) { return shown_[Index(col, row)]; }
  const Cell& Shown(int col, int row) const { return shown_[Index(col, row)]; }
  // The cell must be drawn: it is wanted and the terminal does not show it.
  bool Changed(int col, int row) const {
    const Cell& wanted = Wanted(col, row);
    return wanted.Known() && wanted != Shown(col, row);
  }

  // `area` cut to the reach; empty (left > right or top > bottom) if outside.
  Rect Clip(Rect area) const;

  // The wanted cells from `at` rightwards get `chars` in `style`'s colours;
  // the part past the reach's right edge is dropped.
  void Write(Point at, const std::uint8_t* chars, std::size_t count, Cell style);
  void Fill(Rect area, Cell cell);
  // The wanted rows of `area` move up one within its columns; its bottom row
  // becomes `blank`.
  void ScrollWantedUp(Rect area, Cell blank);
  // Both grids' rows top..bottom (of the terminal's size) move up one over
  // the terminal's whole width, as its own scroll does; the new bottom rows
  // are `wanted` and `shown`.
  void ScrollWholeRowsUp(int top, int bottom, Cell wanted, Cell shown);

 private:
  static std::size_t Index(int col, int row) {
    return static_cast<std::size_t>(row - 1) * kMaxColumns + static_cast<std::size_t>(col - 1);
  }

  Point size_;
  Point reach_;  // every cell within it is initialised
  Point cursor_;
  std::array<Cell, static_cast<std::size_t>(kMaxColumns) * kMaxRows> wanted_;
  std::array<Cell, static_cast<std::size_t>(kMaxColumns) * kMaxRows> shown_;
};

}  // namespace platform::terminal
