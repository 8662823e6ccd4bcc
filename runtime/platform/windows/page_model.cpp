/*
 * Updates a grid of page cells in memory and works out which part of it the buffer shows.
 * Positions are 1-based page coordinates, and writes outside the kept cells are dropped.
 */
#include "runtime/platform/windows/page_model.h"

#include <algorithm>
#include <cstring>

namespace platform::windows {

void PageModel::SetCursor(Point at) {
  // Before the first Resize the reach is (0, 0); std::clamp needs an upper bound of at least 1.
  cursor_ = {std::clamp(at.col, 1, std::max(reach_.col, 1)),
             std::clamp(at.row, 1, std::max(reach_.row, 1))};
}

Rect PageModel::View() const {
  const Point origin = Origin();
  // With size 80 x 25 and cursor (100, 30), the origin is (20, 5): columns 21 to 100, rows 6 to
  // 30.
  return {origin.col + 1, origin.row + 1, origin.col + size_.col, origin.row + size_.row};
}

Rect PageModel::KeptPart(Rect area) { return Intersect(area, {1, 1, kKeptColumns, kKeptRows}); }

void PageModel::Write(Point at, const std::uint8_t* chars, std::size_t count,
                      std::uint8_t attribute) {
  for (std::size_t i = 0; i < count; ++i) {
    const int col = at.col + static_cast<int>(i);
    if (Kept(col, at.row)) At(col, at.row) = {chars[i], attribute, true};
  }
}

void PageModel::Fill(Rect area, std::uint8_t character, std::uint8_t attribute) {
  area = KeptPart(area);
  for (int row = area.top; row <= area.bottom; ++row) {
    for (int col = area.left; col <= area.right; ++col) At(col, row) = {character, attribute, true};
  }
}

void PageModel::ScrollUp(Rect area, std::uint8_t attribute) {
  area = KeptPart(area);
  // An area wholly below row 256 is cut to bottom 256; going on would blank that row.
  if (IsEmpty(area)) return;
  const std::size_t width = static_cast<std::size_t>(area.right - area.left + 1);
  // Top down, so each row is copied before it is overwritten.
  for (int row = area.top; row < area.bottom; ++row) {
    std::memmove(&At(area.left, row), &At(area.left, row + 1), width * sizeof(PageCell));
  }
  Fill({area.left, area.bottom, area.right, area.bottom}, ' ', attribute);
}

}  // namespace platform::windows
