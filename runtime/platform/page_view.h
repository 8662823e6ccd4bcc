// How a console that is smaller now than it was shows the page: the rule
// that the Unix terminal and the Windows console share. The page keeps every
// cell of the largest size the console has had (its reach), so that what a
// smaller console cannot show is whole again when it grows; meanwhile the
// console shows the part of the page that holds the cursor.
#pragma once

#include <algorithm>

#include "runtime/platform/console.h"

namespace platform {

// The reach after the console has taken `size`.
constexpr Point GrownReach(Point reach, Point size) {
  return {std::max(reach.col, size.col), std::max(reach.row, size.row)};
}

// The offset of the page cell that the console's top-left cell shows, for a
// console of `size` and the page's `cursor`. Where the cursor lies beyond the
// console's last row or column, the view ends at the cursor's row or column,
// so that the prompt and what is typed or echoed stay in sight, with as much
// as fits of what stands above and left of it; else the console shows the
// page's top-left, (0, 0).
constexpr Point ViewOrigin(Point cursor, Point size) {
  return {std::max(0, cursor.col - size.col), std::max(0, cursor.row - size.row)};
}

}  // namespace platform
