// The page as the Windows console keeps it: every cell that the console
// layer wrote within the largest screen buffer the console has had (its
// reach), and the layer's cursor, which may lie beyond a buffer narrowed
// since. The buffer shows the view of it (page_view.h): narrowed, the part
// that holds the cursor; grown back, the whole page again.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "runtime/platform/console.h"
#include "runtime/platform/page_view.h"

namespace platform::windows {

struct PageCell {
  std::uint8_t character;
  std::uint8_t attribute;
  bool known;  // written by the layer, or read back from what the console shows
};

class PageModel {
 public:
  // The cells kept; beyond them the console writes through and keeps
  // nothing (a page is 80 x 25, a buffer rarely wider than this).
  static constexpr int kKeptColumns = 256;
  static constexpr int kKeptRows = 256;

  // The buffer's size now; the reach grows with it.
  void Resize(Point size) {
    size_ = size;
    reach_ = GrownReach(reach_, size);
  }
  Point Size() const { return size_; }

  Point Cursor() const { return cursor_; }
  void SetCursor(Point at);  // clamped to the reach

  // The offset of the page cell that the buffer's top-left cell shows.
  Point Origin() const { return ViewOrigin(cursor_, size_); }
  // The part of the page that the buffer shows, in page coordinates.
  Rect View() const;

  bool Kept(int col, int row) const {
    return col >= 1 && row >= 1 && col <= kKeptColumns && row <= kKeptRows;
  }
  // `area` cut to the kept cells.
  static Rect KeptPart(Rect area);
  // A kept cell (Kept(col, row) must hold).
  PageCell& At(int col, int row) { return cells_[Index(col, row)]; }
  const PageCell& At(int col, int row) const { return cells_[Index(col, row)]; }

  void Write(Point at, const std::uint8_t* chars, std::size_t count, std::uint8_t attribute);
  void Fill(Rect area, std::uint8_t character, std::uint8_t attribute);
  // The rows of `area` move up one within its columns; its bottom row
  // becomes blanks in `attribute`.
  void ScrollUp(Rect area, std::uint8_t attribute);

 private:
  static std::size_t Index(int col, int row) {
    return static_cast<std::size_t>(row - 1) * kKeptColumns + static_cast<std::size_t>(col - 1);
  }

  Point size_{80, 25};
  Point reach_{0, 0};
  Point cursor_{1, 1};
  std::array<PageCell, static_cast<std::size_t>(kKeptColumns) * kKeptRows> cells_{};
};

// `area` cut to `bounds`; empty (left > right or top > bottom) where they
// do not meet.
constexpr Rect Intersect(Rect area, Rect bounds) {
  return {std::max(area.left, bounds.left), std::max(area.top, bounds.top),
          std::min(area.right, bounds.right), std::min(area.bottom, bounds.bottom)};
}
constexpr bool IsEmpty(Rect area) { return area.left > area.right || area.top > area.bottom; }

}  // namespace platform::windows
