#include "runtime/platform/linux/terminal/renderer.h"

#include <algorithm>
#include <cstring>

#include "runtime/platform/cp852.h"
#include "runtime/platform/linux/terminal/terminal_charset.h"

namespace platform::terminal {

namespace {

// Blank runs shorter than these are cheaper written out as blanks.
constexpr int kEraseLineFrom = 4;    // CSI K, to the right edge
constexpr int kEraseCharsFrom = 10;  // CSI n X, and a move past the run afterwards

constexpr Point kNowhere{0, 0};

// PC colour order (blue first) to ANSI order (red first).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int ForegroundCode(std::uint8_t attribute) {
  return ((attribute & 0x08) ? 90 : 30) + kAnsiColour[attribute & 0x07];
}
int BackgroundCode(std::uint8_t attribute) {
  return ((attribute & 0x80) ? 100 : 40) + kAnsiColour[(attribute >> 4) & 0x07];
}

bool IsBlank(const Cell& cell) { return cell.character == ' ' || cell.character == 0; }

bool SameBlank(const Cell& a, const Cell& b) {
  return IsBlank(a) && IsBlank(b) && a.colours == b.colours && a.attribute == b.attribute;
}

std::size_t DigitCount(int number) {
  std::size_t count = 1;
  while (number >= 10) {
    number /= 10;
    ++count;
  }
  return count;
}

// CSI n <final>, with n left out where it is 1.
std::size_t RelativeMoveCost(int distance) {
  return distance == 1 ? 3 : 3 + DigitCount(distance);
}

// CUP, with the parameters left out where they are 1.
std::size_t PlacementCost(int col, int row) {
  if (col == 1) return row == 1 ? 3 : 3 + DigitCount(row);
  return 4 + DigitCount(row) + DigitCount(col);
}

}  // namespace

void Renderer::ForgetTerminalState() {
  cursor_ = kNowhere;
  pen_ = kPenUnknown;
}

// Drawing leaves no cell Changed: where the model has had no edit since,
// the look at every cell is spared (most operations change no cell).
void Renderer::DrawChanges() {
  if (model_.Edits() == drawnAtEdit_) return;
  EraseScreen();
  const int height = model_.Size().row;
  for (int row = 1; row <= height; ++row) DrawRow(row);
  drawnAtEdit_ = model_.Edits();
}

// A screen wanted wholly as one blank that erasing gives (a cleared window
// that is the whole screen), with more than one row of it to draw: one
// erase of the screen.
bool Renderer::EraseScreen() {
  const ScreenModel& model = model_;
  const Point size = model.Size();
  const Cell blank = model.Viewed(1, 1);
  // Cells of unknown colours are never Changed: such a screen has nothing to erase.
  if (!IsBlank(blank) || !blank.Known() || !CanErase(blank)) return false;
  int changedRows = 0;
  const std::size_t width = static_cast<std::size_t>(size.col) * sizeof(Cell);
  for (int row = 1; row <= size.row; ++row) {
    const Cell* cells = model.ViewedRow(row);
    // A row of the first cell alone (as a cleared one is) is one compare.
    if (row > 1 && std::memcmp(cells, model.ViewedRow(1), width) == 0) {
      if (model.RowMayHaveChanges(row)) ++changedRows;
      continue;
    }
    for (int col = 0; col < size.col; ++col) {
      if (!SameBlank(cells[col], blank)) return false;
    }
    // Every cell of the row is the known blank: it has a Changed cell
    // where any differs from what is shown.
    if (model.RowMayHaveChanges(row)) ++changedRows;
  }
  if (changedRows < 2) return false;
  SetPen(blank);
  out_.Append("\x1b[2J");  // ED 2: the whole screen; the cursor stays
  for (int row = 1; row <= size.row; ++row) model_.ShowRowAsWanted(row);
  return true;
}

void Renderer::EraseForgottenScreen() {
  const Point size = model_.Size();
  const Cell blank = DefaultCell(' ');
  bool wanted = false;
  for (int row = 1; row <= size.row && !wanted; ++row) {
    const Cell* cells = model_.ViewedRow(row);
    wanted = std::any_of(cells, cells + size.col,
                         [&](const Cell& cell) { return SameBlank(cell, blank); });
  }
  if (!wanted) return;
  SetPen(blank);
  out_.Append("\x1b[2J");  // ED 2: the whole screen; the cursor stays
  for (int row = 1; row <= size.row; ++row) model_.ShowRowAs(row, blank);
}

void Renderer::DrawRow(int row) {
  if (!model_.RowMayHaveChanges(row)) return;
  const int width = model_.Size().col;
  // The row's cells as Changed sees them, looked up once: drawing writes
  // only what is shown, within the row, so neither row moves meanwhile.
  const ScreenModel& model = model_;
  const Cell* wanted = model.ViewedRow(row) - 1;
  const Cell* shown = &model.Shown(1, row) - 1;
  int col = 1;
  while (col <= width) {
    if (!wanted[col].Known() || wanted[col] == shown[col]) {
      ++col;
      continue;
    }
    if (EraseBlanks(col, row)) continue;
    PutCell(col, row);
    ++col;
  }
}

// Erases the run of blanks that starts at the changed cell `col` when that
// is shorter than writing it; moves `col` past it. The run holds only cells
// wanted blank in the same colours, so nothing else is touched.
bool Renderer::EraseBlanks(int& col, int row) {
  const Cell& blank = model_.Viewed(col, row);
  if (!IsBlank(blank) || !CanErase(blank)) return false;
  const int width = model_.Size().col;
  int end = col;
  int lastChanged = col;
  while (end < width && SameBlank(model_.Viewed(end + 1, row), blank)) {
    ++end;
    if (model_.Changed(end, row)) lastChanged = end;
  }
  const int count = lastChanged - col + 1;
  const bool toRightEdge = end == width;
  if (toRightEdge && count >= kEraseLineFrom) {
    MoveTo(col, row);
    SetPen(blank);
    out_.Append("\x1b[K");  // EL: erase to the right edge
    lastChanged = width;
  } else if (count >= kEraseCharsFrom) {
    MoveTo(col, row);
    SetPen(blank);
    out_.Append("\x1b[");  // ECH: erase n characters, the cursor stays
    out_.AppendNumber(static_cast<unsigned>(count));
    out_.Append('X');
  } else {
    return false;
  }
  for (int c = col; c <= lastChanged; ++c) model_.Shown(c, row) = model_.Viewed(c, row);
  col = lastChanged + 1;
  return true;
}

void Renderer::PutCell(int col, int row) {
  const Cell& cell = model_.Viewed(col, row);
  MoveTo(col, row);
  if (!PenShows(cell)) SetPen(cell);
  const Utf8Bytes& glyph = TerminalGlyphOf(cell.character);
  out_.Append(std::string_view(glyph.bytes, glyph.length));
  model_.Shown(col, row) = cell;
  // In the last column the terminal holds the cursor in a pending wrap
  // (kept one column beyond the last here), from which terminals move
  // differently; only CR leaves it the same way on all of them.
  cursor_ = {col + 1, row};
}

// Whether the current colours show `cell` as wanted: the same colours, or
// for a blank the same background.
bool Renderer::PenShows(const Cell& cell) const {
  if (cell.colours == Colours::Default) return pen_ == kPenDefault;
  if (pen_ < 0) return false;
  if (pen_ == cell.attribute) return true;
  return IsBlank(cell) && ((pen_ ^ cell.attribute) & 0xF0) == 0;
}

void Renderer::MoveTo(int col, int row) {
  if (cursor_ == Point{col, row}) return;
  const MoveChoice choice = CheapestMove(col, row);
  if (choice.move == Move::Forward && RewriteGap(col, row, choice.cost)) return;
  WriteMove(choice.move, col, row);
  cursor_ = {col, row};
}

// The candidates, cheapest wins: CUP; on the same row CUF, CR or CUB; to
// the next row LF or CR LF (not from the bottom row, where LF scrolls).
Renderer::MoveChoice Renderer::CheapestMove(int col, int row) const {
  MoveChoice best{Move::Place, PlacementCost(col, row)};
  auto consider = [&](Move move, std::size_t cost) {
    if (cost < best.cost) best = {move, cost};
  };
  if (cursor_.col == 0) return best;  // unknown: only CUP lands for sure
  const bool wrapPending = cursor_.col > model_.Size().col;
  if (cursor_.row == row) {
    if (col > cursor_.col) {
      consider(Move::Forward, RelativeMoveCost(col - cursor_.col));
    } else if (col == 1) {
      consider(Move::Return, 1);
    } else {
      if (!wrapPending) consider(Move::Back, RelativeMoveCost(cursor_.col - col));
      consider(Move::ReturnForward, 1 + RelativeMoveCost(col - 1));
    }
  } else if (row == cursor_.row + 1 && row <= model_.Size().row) {
    // LF lands in column 1 with the tty's CR LF mapping; without it, LF is
    // trusted only from column 1 to column 1.
    if (newlineReturns_) {
      consider(col == 1 ? Move::Down : Move::DownForward,
               col == 1 ? 1 : 1 + RelativeMoveCost(col - 1));
    } else if (col == 1 && cursor_.col == 1) {
      consider(Move::Down, 1);
    }
    consider(col == 1 ? Move::ReturnDown : Move::ReturnDownForward,
             col == 1 ? 2 : 2 + RelativeMoveCost(col - 1));
  }
  return best;
}

// CUP, CUF, CUB with a distance of 1 left out, CR, LF.
void Renderer::WriteMove(Move move, int col, int row) {
  auto relative = [&](int distance, char final) {
    out_.Append("\x1b[");
    if (distance != 1) out_.AppendNumber(static_cast<unsigned>(distance));
    out_.Append(final);
  };
  switch (move) {
    case Move::Place:
      out_.Append("\x1b[");  // CUP
      if (col != 1 || row != 1) out_.AppendNumber(static_cast<unsigned>(row));
      if (col != 1) {
        out_.Append(';');
        out_.AppendNumber(static_cast<unsigned>(col));
      }
      out_.Append('H');
      break;
    case Move::Forward:
      relative(col - cursor_.col, 'C');  // CUF
      break;
    case Move::Back:
      relative(cursor_.col - col, 'D');  // CUB
      break;
    case Move::Return:
      out_.Append('\r');
      break;
    case Move::ReturnForward:
      out_.Append('\r');
      relative(col - 1, 'C');
      break;
    case Move::Down:
      out_.Append('\n');
      break;
    case Move::DownForward:
      out_.Append('\n');
      relative(col - 1, 'C');
      break;
    case Move::ReturnDown:
      out_.Append("\r\n");
      break;
    case Move::ReturnDownForward:
      out_.Append("\r\n");
      relative(col - 1, 'C');
      break;
  }
}

// Moving right over a few cells that the terminal already shows right is
// cheapest by writing them again, if the current colours show them.
bool Renderer::RewriteGap(int col, int row, std::size_t moveCost) {
  std::size_t cost = 0;
  for (int c = cursor_.col; c < col; ++c) {
    const Cell& cell = model_.Viewed(c, row);
    if (!cell.Known() || model_.Changed(c, row) || !PenShows(cell)) return false;
    cost += TerminalGlyphOf(cell.character).length;
    if (cost >= moveCost) return false;
  }
  for (int c = cursor_.col; c < col; ++c) {
    const Utf8Bytes& glyph = TerminalGlyphOf(model_.Viewed(c, row).character);
    out_.Append(std::string_view(glyph.bytes, glyph.length));
  }
  cursor_.col = col;
  return true;
}

void Renderer::SetPen(const Cell& cell) {
  const int target = cell.colours == Colours::Default ? kPenDefault : cell.attribute;
  if (target == pen_) return;
  if (target == kPenDefault) {
    out_.Append("\x1b[0m");
    pen_ = kPenDefault;
    return;
  }
  const std::uint8_t attribute = cell.attribute;
  const bool newForeground =
      pen_ < 0 || ForegroundCode(static_cast<std::uint8_t>(pen_)) != ForegroundCode(attribute);
  const bool newBackground =
      pen_ < 0 || BackgroundCode(static_cast<std::uint8_t>(pen_)) != BackgroundCode(attribute);
  // SGR; from unknown colours the empty first parameter (0) resets first
  // whatever else the shell may have left on.
  out_.Append(pen_ == kPenUnknown ? "\x1b[;" : "\x1b[");
  if (newForeground) out_.AppendNumber(static_cast<unsigned>(ForegroundCode(attribute)));
  if (newForeground && newBackground) out_.Append(';');
  if (newBackground) out_.AppendNumber(static_cast<unsigned>(BackgroundCode(attribute)));
  out_.Append('m');
  pen_ = attribute;
}

void Renderer::ScrollWholeRowsUp(int top, int bottom, Cell blank) {
  const Point size = model_.Size();
  if (top >= bottom) {
    const Point from = model_.ToModel({1, top});
    model_.Fill({from.col, from.row, from.col + size.col - 1, from.row}, blank);
    return;
  }
  const bool region = top != 1 || bottom != size.row;
  if (region) {
    out_.Append("\x1b[");  // DECSTBM; it homes the cursor
    out_.AppendNumber(static_cast<unsigned>(top));
    out_.Append(';');
    out_.AppendNumber(static_cast<unsigned>(bottom));
    out_.Append('r');
    cursor_ = kNowhere;
  }
  MoveTo(1, bottom);
  SetPen(blank);
  out_.Append('\n');  // LF at the bottom margin scrolls
  if (region) {
    out_.Append("\x1b[r");  // the whole screen again; homes the cursor
    cursor_ = kNowhere;
  }
  model_.ScrollWholeRowsUp(top, bottom, blank, ScrolledInRow(blank));
}

void Renderer::LineFeedAtBottom(Cell blank) {
  MoveTo(1, model_.Size().row);
  SetPen(blank);
  out_.Append('\n');
  model_.LineFeedAtBottom(blank, ScrolledInRow(blank));
}

void Renderer::Park() {
  const Point at = model_.ShownCursor();
  MoveTo(at.col, at.row);
}

void Renderer::UseDefaultColours() {
  if (pen_ == kPenDefault) return;
  out_.Append("\x1b[0m");  // SGR 0
  pen_ = kPenDefault;
}

}  // namespace platform::terminal
