/*
 * Keeps the screen as one vector of cells, row after row, addressed by 1-based points, and drops
 * what drawing puts outside it. Drawing marks the screen unflushed, and TakeEvent counts the
 * events taken in that state. The key helpers build events and queue them through Push, and
 * TakeEvent hands them out in the same order. Standard output runs through a TeletypeCursor whose
 * callbacks end in ScrollUp and WriteCells, while standard input comes from a string of its own,
 * apart from the key events.
 */
#include "runtime/platform/memory/memory_console.h"

#include <algorithm>
#include <stdexcept>

#include "runtime/platform/byte_key.h"
#include "runtime/platform/key_events.h"
#include "runtime/platform/teletype.h"

namespace platform {

MemoryConsole::MemoryConsole() : MemoryConsole(Options{}) {}

// The cells are counted from size_, so size_ must stay declared before cells_ in the class.
MemoryConsole::MemoryConsole(const Options& options)
    : size_(options.size),
      shown_(options.shown.left == 0 ? Rect{1, 1, options.size.col, options.size.row}
                                     : options.shown),
      ownAttribute_(options.ownAttribute),
      cursor_(options.cursor),
      cells_(static_cast<std::size_t>(size_.col * size_.row), Cell{' ', options.ownAttribute}) {}

// On an 80-column screen, column 3 of row 2 is (2 - 1) * 80 + 2 = 82. Nothing is checked here:
// callers test or clip the point first.
std::size_t MemoryConsole::Index(Point at) const {
  return static_cast<std::size_t>((at.row - 1) * size_.col + (at.col - 1));
}

bool MemoryConsole::Contains(Point at) const {
  return at.col >= 1 && at.col <= size_.col && at.row >= 1 && at.row <= size_.row;
}

Rect MemoryConsole::ClipToScreen(Rect area) const {
  return {std::max(area.left, 1), std::max(area.top, 1), std::min(area.right, size_.col),
          std::min(area.bottom, size_.row)};
}

Cell MemoryConsole::At(int col, int row) const {
  if (!Contains({col, row})) throw std::out_of_range("MemoryConsole::At: cell off the screen");
  return cells_[Index({col, row})];
}

std::string MemoryConsole::RowText(int row, int from, int to) const {
  if (to == 0) to = size_.col;
  std::string text;
  for (int col = from; col <= to; ++col) text.push_back(static_cast<char>(At(col, row).ch));
  return text;
}

void MemoryConsole::WriteCells(Point at, const std::uint8_t* chars, std::size_t count,
                               std::uint8_t attribute) {
  for (std::size_t i = 0; i < count; ++i, ++at.col) {
    // Cells off the screen are skipped, not wrapped, and the loop goes on: four characters written
    // from column -1 leave the last two in columns 1 and 2.
    if (Contains(at)) CellAt(at) = {chars[i], attribute};
  }
  unflushed_ = true;
}

void MemoryConsole::FillRect(Rect area, std::uint8_t ch, std::uint8_t attribute) {
  // An area wholly off the screen clips to left > right or top > bottom, so the loops do nothing.
  const Rect clip = ClipToScreen(area);
  for (int row = clip.top; row <= clip.bottom; ++row) {
    for (int col = clip.left; col <= clip.right; ++col) CellAt({col, row}) = {ch, attribute};
  }
  unflushed_ = true;
}

void MemoryConsole::ScrollUp(Rect area, std::uint8_t attribute) {
  const Rect clip = ClipToScreen(area);
  // Goes from the top down, so that each row is copied up before it is overwritten. The bottom row
  // has no source inside the area; FillRect blanks it and marks the change as unflushed.
  for (int row = clip.top; row < clip.bottom; ++row) {
    for (int col = clip.left; col <= clip.right; ++col) {
      CellAt({col, row}) = CellAt({col, row + 1});
    }
  }
  FillRect({clip.left, clip.bottom, clip.right, clip.bottom}, ' ', attribute);
}

bool MemoryConsole::TakeEvent(InputEvent& event) {
  if (events_.empty()) return false;
  if (unflushed_) ++eventsTakenUnflushed_;
  event = events_.front();
  events_.pop_front();
  return true;
}

void MemoryConsole::WaitForInput() {
  if (events_.empty()) {
    throw std::logic_error("MemoryConsole: the console waits for a key, but none is scripted");
  }
}

void MemoryConsole::Press(std::uint8_t scanCode, std::uint8_t character, std::uint32_t keyState) {
  Push(MakeKeyEvent(scanCode, character, keyState, true));
}

void MemoryConsole::Release(std::uint8_t scanCode, std::uint8_t character, std::uint32_t keyState) {
  Push(MakeKeyEvent(scanCode, character, keyState, false));
}

void MemoryConsole::Tap(std::uint8_t scanCode, std::uint8_t character, std::uint32_t keyState) {
  Press(scanCode, character, keyState);
  Release(scanCode, character, keyState);
}

void MemoryConsole::Type(std::string_view text) {
  for (const char c : text) {
    const ByteKey key = KeyOfByte(static_cast<std::uint8_t>(c));
    Tap(key.scanCode, key.character, key.controlKeyState);
  }
}

// --- Standard output as a teletype ------------------------------------------------

// The cursor goes on to the next row as soon as it passes the right edge,
// as on the PC console; LF keeps the column (lines end in CR LF).
bool MemoryConsole::WriteStandardOutput(const std::uint8_t* bytes, std::size_t size) {
  TeletypeCursor cursor(cursor_, size_, {.newlineReturns = false, .wrapAtOnce = true});
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t byte = bytes[i];
    cursor.Take(
        byte, [&] { ScrollUp({1, 1, size_.col, size_.row}, ownAttribute_); },
        [&](Point at) { WriteCells(at, &byte, 1, ownAttribute_); });
  }
  // Stored once, after the last byte: the callbacks draw and scroll without moving cursor_.
  cursor_ = cursor.At();
  return true;
}

bool MemoryConsole::ReadStandardInput(std::uint8_t* bytes, std::size_t size, std::size_t* got) {
  // What is handed out is removed, so the next read goes on behind it: with "abc" scripted and a
  // size of 2, reads give "ab", then "c", then 0 bytes, still with true.
  const std::size_t count = std::min(size, standardInput_.size());
  std::copy_n(standardInput_.begin(), count, bytes);
  standardInput_.erase(0, count);
  *got = count;
  return true;
}

}  // namespace platform
