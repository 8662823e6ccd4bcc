// The terminal's cells as the console knows them, twice: what the console
// wants shown, and what the terminal shows now as far as we know. The
// renderer puts the differences on the terminal. Cells nobody has written
// are unknown in both and never touched.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "runtime/platform/console.h"
#include "runtime/platform/page_view.h"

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
static_assert(sizeof(Cell) == 3, "cells are compared byte for byte");

constexpr Cell PaletteCell(std::uint8_t character, std::uint8_t attribute) {
  return {character, attribute, Colours::Palette};
}
constexpr Cell DefaultCell(std::uint8_t character) { return {character, 0, Colours::Default}; }

// `count` cells from `at` become `cell`: the first written, then copied in
// doubling blocks (a byte-wise pattern, as a 3-byte cell is no word), a
// cell of no known colours (all bytes zero) by one memset.
inline void FillCells(Cell* at, std::size_t count, Cell cell) {
  if (count == 0) return;
  if (cell == Cell{}) {
    std::memset(static_cast<void*>(at), 0, count * sizeof(Cell));
    return;
  }
  at[0] = cell;
  std::size_t done = 1;
  while (done < count) {
    const std::size_t block = std::min(done, count - done);
    std::memcpy(static_cast<void*>(at + done), at, block * sizeof(Cell));
    done += block;
  }
}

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
  // A model of `size` with nothing known, whatever it had: its reach that
  // size alone (the terminal's size at start; the 80 x 25 of a new model
  // is only the size where no terminal tells one).
  void Reset(Point size);
  // Everything the terminal shows becomes unknown (it must be drawn again).
  void ForgetShown();
  // The cells of the view that nobody has written (outside the page) are
  // wanted as `blank`, so that they are drawn: after a resize the terminal
  // may show there what it chose (st fills a grown area in the colours last
  // set, GNU screen brings rows back).
  void WantUnwrittenAs(Cell blank);

  // The console's cursor, anywhere in the reach.
  Point Cursor() const { return cursor_; }
  void SetCursor(Point at);  // clamped to the reach

  // The view: a terminal smaller than the reach shows the part of the model
  // that holds the cursor (page_view.h). Origin() is the offset of the
  // model cell that the terminal's top-left cell shows; (0, 0) but for a
  // cursor beyond the terminal.
  Point Origin() const { return ViewOrigin(cursor_, size_); }
  Point ToModel(Point onTerminal) const {
    const Point origin = Origin();
    return {onTerminal.col + origin.col, onTerminal.row + origin.row};
  }
  // Where the terminal shows the cursor (always one of its cells).
  Point ShownCursor() const;

  // Cells in model coordinates. Each hand-out of a cell to be written counts
  // as an edit (Edits).
  Cell& Wanted(int col, int row) {
    ++edits_;
    return wanted_[Index(col, row)];
  }
  const Cell& Wanted(int col, int row) const { return wanted_[Index(col, row)]; }
  // Cells in terminal coordinates: the wanted cell that the terminal's cell
  // shows through the view, and what the terminal's cell shows now.
  Cell& Viewed(int col, int row) {
    const Point at = ToModel({col, row});
    return Wanted(at.col, at.row);
  }
  const Cell& Viewed(int col, int row) const {
    const Point at = ToModel({col, row});
    return Wanted(at.col, at.row);
  }
  Cell& Shown(int col, int row) {
    ++edits_;
    return shown_[Index(col, row)];
  }
  const Cell& Shown(int col, int row) const { return shown_[Index(col, row)]; }
  // The terminal's cell must be drawn: it is wanted and does not show it.
  bool Changed(int col, int row) const {
    const Cell& wanted = Viewed(col, row);
    return wanted.Known() && wanted != Shown(col, row);
  }

  // False where the terminal's `row` shows every cell as wanted: its cells
  // alike, byte for byte (a row that differs may still hold no Changed cell,
  // only unknown ones).
  bool RowMayHaveChanges(int row) const {
    return std::memcmp(ViewedRow(row), &Shown(1, row),
                       static_cast<std::size_t>(size_.col) * sizeof(Cell)) != 0;
  }
  // The wanted cells of the terminal's `row`, left to right: the view's row
  // is one run of the model's.
  const Cell* ViewedRow(int row) const {
    const Point from = ToModel({1, row});
    return &Wanted(from.col, from.row);
  }
  // The terminal's `row` shows `cell` in every column.
  void ShowRowAs(int row, Cell cell) {
    FillCells(&Shown(1, row), static_cast<std::size_t>(size_.col), cell);
  }
  // The terminal's `row` shows what is wanted there now.
  void ShowRowAsWanted(int row) {
    std::memcpy(&Shown(1, row), ViewedRow(row), static_cast<std::size_t>(size_.col) * sizeof(Cell));
  }

  // Grows with every change that may make cells Changed (a cell handed out
  // to be written, a new size, a cursor that moves the view): where it has
  // not grown since the terminal was last drawn, nothing is to be drawn.
  std::uint64_t Edits() const { return edits_; }

  // `area` cut to the reach; empty (left > right or top > bottom) if outside.
  Rect Clip(Rect area) const;

  // The wanted cells from `at` rightwards get `chars` in `style`'s colours;
  // the part past the reach's right edge is dropped.
  void Write(Point at, const std::uint8_t* chars, std::size_t count, Cell style);
  void Fill(Rect area, Cell cell);
  // The wanted rows of `area` move up one within its columns; its bottom row
  // becomes `blank`.
  void ScrollWantedUp(Rect area, Cell blank);
  // The terminal's rows top..bottom move up one over its whole width, as
  // its own scroll does, in both grids (the wanted one through the view,
  // with what lies above and left of the view); the new bottom rows are
  // `wanted` and `shown`.
  void ScrollWholeRowsUp(int top, int bottom, Cell wanted, Cell shown);
  // A line feed on the terminal's bottom row (text it shows as a teletype):
  // the terminal scrolls, its new bottom row showing `shown`. The page
  // scrolls only where the view ends at the page's bottom row, as a
  // terminal of the page's size would (every row over the page's whole
  // width, the new row `wanted`); else the page stays and the view moves
  // down a row with the cursor, which goes to the row below the view's
  // last (its column as it is), so only what the terminal shows moves.
  void LineFeedAtBottom(Cell wanted, Cell shown);

  // The terminal echoed `bytes` (its own text) from the shown cursor on, as
  // a teletype: the cells it wrote are wanted and shown in the default
  // colours, what the model cannot follow becomes unknown, the cursor
  // follows (its line feeds on the bottom row by LineFeedAtBottom). Where
  // the echo left the terminal's cursor.
  Point FollowEcho(const std::uint8_t* bytes, std::size_t size, bool newlineReturns);

 private:
  // The rows lie one after another, each as wide as the reach, so that an
  // ordinary terminal's cells take a few pages of the grids, not a page a
  // row: the pages are only touched (and faulted in) where cells are.
  std::size_t Index(int col, int row) const {
    return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(reach_.col) +
           static_cast<std::size_t>(col - 1);
  }
  // Lays the rows out for a reach of `columns` (more than now).
  void Widen(int columns);

  void ScrollShownUp(int top, int bottom, Cell shown);

  Point size_;
  Point reach_;  // every cell within it is initialised; its width is the rows' stride
  Point cursor_;
  std::uint64_t edits_ = 0;
  std::array<Cell, static_cast<std::size_t>(kMaxColumns) * kMaxRows> wanted_;
  std::array<Cell, static_cast<std::size_t>(kMaxColumns) * kMaxRows> shown_;
};

}  // namespace platform::terminal
