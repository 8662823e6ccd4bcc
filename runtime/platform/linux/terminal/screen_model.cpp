#include "runtime/platform/linux/terminal/screen_model.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "runtime/platform/cp852.h"
#include "runtime/platform/linux/terminal/terminal_charset.h"
#include "runtime/platform/linux/terminal/utf8.h"
#include "runtime/platform/teletype.h"

namespace platform::terminal {

ScreenModel::ScreenModel() : size_{0, 0}, reach_{0, 0}, cursor_{1, 1} { Resize({80, 25}); }

void ScreenModel::Resize(Point size) {
  size.col = std::clamp(size.col, 1, kMaxColumns);
  size.row = std::clamp(size.row, 1, kMaxRows);
  const Point reach = GrownReach(reach_, size);
  const Point before = reach_;
  if (reach.col > reach_.col) Widen(reach.col);
  reach_.row = reach.row;
  for (int row = 1; row <= reach.row; ++row) {
    const int firstNew = row > before.row ? 1 : before.col + 1;
    if (firstNew > reach.col) continue;
    const std::size_t count = static_cast<std::size_t>(reach.col - firstNew + 1);
    FillCells(&Wanted(firstNew, row), count, Cell{});
    FillCells(&Shown(firstNew, row), count, Cell{});
  }
  size_ = size;
  ++edits_;
  ForgetShown();
}

void ScreenModel::Reset(Point size) {
  reach_ = {0, 0};
  cursor_ = {1, 1};
  Resize(size);
}

// From the last row up, as each row moves further out than it stood.
void ScreenModel::Widen(int columns) {
  const std::size_t oldWidth = static_cast<std::size_t>(reach_.col);
  const std::size_t newWidth = static_cast<std::size_t>(columns);
  for (int row = reach_.row; row > 1; --row) {
    const std::size_t from = static_cast<std::size_t>(row - 1) * oldWidth;
    const std::size_t to = static_cast<std::size_t>(row - 1) * newWidth;
    std::memmove(&wanted_[to], &wanted_[from], oldWidth * sizeof(Cell));
    std::memmove(&shown_[to], &shown_[from], oldWidth * sizeof(Cell));
  }
  reach_.col = columns;
}

void ScreenModel::ForgetShown() {
  for (int row = 1; row <= size_.row; ++row) {
    FillCells(&Shown(1, row), static_cast<std::size_t>(size_.col), Cell{});
  }
}

void ScreenModel::WantUnwrittenAs(Cell blank) {
  for (int row = 1; row <= size_.row; ++row) {
    for (int col = 1; col <= size_.col; ++col) {
      const Point at = ToModel({col, row});
      if (!std::as_const(*this).Wanted(at.col, at.row).Known()) Wanted(at.col, at.row) = blank;
    }
  }
}

// The cursor less the view's origin.
Point ScreenModel::ShownCursor() const {
  return {std::min(cursor_.col, size_.col), std::min(cursor_.row, size_.row)};
}

void ScreenModel::SetCursor(Point at) {
  cursor_ = {std::clamp(at.col, 1, reach_.col), std::clamp(at.row, 1, reach_.row)};
  ++edits_;  // the view may move with it
}

Rect ScreenModel::Clip(Rect area) const {
  return {std::max(area.left, 1), std::max(area.top, 1), std::min(area.right, reach_.col),
          std::min(area.bottom, reach_.row)};
}

void ScreenModel::Write(Point at, const std::uint8_t* chars, std::size_t count, Cell style) {
  if (at.row < 1 || at.row > reach_.row || at.col > reach_.col) return;
  for (std::size_t i = 0; i < count; ++i) {
    const long col = at.col + static_cast<long>(i);
    if (col > reach_.col) break;
    if (col < 1) continue;
    style.character = chars[i];
    Wanted(static_cast<int>(col), at.row) = style;
  }
}

void ScreenModel::Fill(Rect area, Cell cell) {
  area = Clip(area);
  if (area.left > area.right) return;
  const std::size_t width = static_cast<std::size_t>(area.right - area.left + 1);
  for (int row = area.top; row <= area.bottom; ++row) FillCells(&Wanted(area.left, row), width, cell);
}

void ScreenModel::ScrollWantedUp(Rect area, Cell blank) {
  area = Clip(area);
  if (area.left > area.right || area.top > area.bottom) return;
  const std::size_t width = static_cast<std::size_t>(area.right - area.left + 1);
  for (int row = area.top; row < area.bottom; ++row) {
    std::memcpy(&Wanted(area.left, row), &Wanted(area.left, row + 1), width * sizeof(Cell));
  }
  Fill({area.left, area.bottom, area.right, area.bottom}, blank);
}

void ScreenModel::ScrollWholeRowsUp(int top, int bottom, Cell wanted, Cell shown) {
  top = std::max(top, 1);
  bottom = std::min(bottom, size_.row);
  if (top > bottom) return;
  // The wanted cells above and left of the view move along, as they would
  // on a terminal large enough to show them.
  const Point origin = Origin();
  ScrollWantedUp({1, top == 1 ? 1 : top + origin.row, origin.col + size_.col, bottom + origin.row},
                 wanted);
  ScrollShownUp(top, bottom, shown);
}

void ScreenModel::LineFeedAtBottom(Cell wanted, Cell shown) {
  const Point origin = Origin();
  if (origin.row + size_.row >= reach_.row) {
    ScrollWantedUp({1, 1, reach_.col, reach_.row}, wanted);  // whole rows, beside the view too
  } else {
    cursor_.row = origin.row + size_.row + 1;  // the view's origin one row lower
  }
  ScrollShownUp(1, size_.row, shown);
}

void ScreenModel::ScrollShownUp(int top, int bottom, Cell shown) {
  const std::size_t width = static_cast<std::size_t>(size_.col);
  for (int row = top; row < bottom; ++row) {
    std::memcpy(&Shown(1, row), &Shown(1, row + 1), width * sizeof(Cell));
  }
  FillCells(&Shown(1, bottom), width, shown);
}

// The terminal's own echo of a line: the model takes the echoed text in
// the default colours as shown, and forgets what it thought was shown right
// of it (an erased echo may have left blanks there), so that it is drawn
// again. Returns where the echo left the terminal's cursor.
Point ScreenModel::FollowEcho(const std::uint8_t* bytes, std::size_t size, bool newlineReturns) {
  TeletypeCursor cursor(ShownCursor(), Size(),
                        {.newlineReturns = newlineReturns, .wrapAtOnce = false});
  const int width = Size().col;
  const Cell blank = DefaultCell(' ');
  auto forgetRightOfCursor = [&] {
    const Point at = cursor.At();
    for (int col = at.col; col <= width; ++col) Shown(col, at.row) = Cell{};
  };
  auto scroll = [&] { LineFeedAtBottom(blank, blank); };
  std::size_t i = 0;
  while (i < size) {
    const Utf8 utf8 = DecodeTerminalText(bytes + i, size - i);
    i += utf8.length;
    if (utf8.status != Utf8::Status::Complete) continue;
    const char32_t character = utf8.value;
    const bool moves = character == '\n' || character == '\t';
    const bool echoedAsCaret = !moves && (character < 0x20 || character == 0x7F);
    Cell cell{};  // what the model cannot follow: a cell of which we know nothing
    std::uint8_t byte;
    if (!echoedAsCaret && UnicodeToCp852(character, byte)) cell = DefaultCell(byte);
    auto put = [&](Point at) {
      Viewed(at.col, at.row) = cell;
      Shown(at.col, at.row) = cell;
    };
    if (character == '\n') forgetRightOfCursor();
    if (echoedAsCaret) {  // ^X: two cells
      cursor.Show(scroll, put);
      cursor.Show(scroll, put);
    } else {
      cursor.Take(character, scroll, put);
    }
  }
  forgetRightOfCursor();
  const Point end = cursor.Shown();
  SetCursor(ToModel(end));
  return end;
}

}  // namespace platform::terminal
