// The console layer on an in-memory console: bytes go in through the console
// driver's output hooks, lines come out of its input hook, and the cells and
// the cursor are read back from the console.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

#include "runtime/console.h"
#include "runtime/console_layer.h"
#include "runtime/errorstop.h"
#include "runtime/platform/memory/memory_console.h"

namespace platform {
inline void PrintTo(const Cell& cell, std::ostream* os) {
  *os << "{ch " << int{cell.ch} << ", attr 0x" << std::hex << int{cell.attr} << std::dec << "}";
}
inline void PrintTo(const Point& at, std::ostream* os) {
  *os << "(" << at.col << ", " << at.row << ")";
}
}  // namespace platform

namespace test_support {

using platform::Cell;
using platform::MemoryConsole;
using platform::Point;
using platform::Rect;

inline MemoryConsole::Options ScreenOf(int cols, int rows,
                                       std::uint8_t ownAttribute = platform::kPlainAttribute) {
  MemoryConsole::Options options;
  options.size = {cols, rows};
  options.ownAttribute = ownAttribute;
  return options;
}

// A text file handle bound as any other and handed to the console driver's
// open hook in `mode`, as an open does (the hook sees whatever mode it gets).
inline void OpenWithConsoleDriver(rt::TextFile& f, std::int32_t mode) {
  rt::BindName(f, "");
  f.mode = mode;
  rt::ConsoleOpenHook(f);
}

// An in-memory console and ways to paint and check its cells.
struct Screen {
  MemoryConsole console;

  explicit Screen(const MemoryConsole::Options& options) : console(options) {}

  // Fills the whole screen with `ch` in `attr`, as an earlier page would have.
  void Paint(std::uint8_t ch, std::uint8_t attr) {
    const Point size = console.ScreenSize();
    console.FillRect({1, 1, size.col, size.row}, ch, attr);
    console.Flush();
  }

  // Whether every cell of `area` holds `cell`.
  bool AllCells(Rect area, Cell cell) const {
    for (int row = area.top; row <= area.bottom; ++row) {
      for (int col = area.left; col <= area.right; ++col) {
        if (!(console.At(col, row) == cell)) return false;
      }
    }
    return true;
  }
};

struct ConsoleRig : Screen {
  explicit ConsoleRig(const MemoryConsole::Options& options = MemoryConsole::Options{})
      : Screen(options) {
    rt::console_layer::AttachConsole(console);
  }

  // Sends `bytes` through the output channel's hooks in buffer-sized parts:
  // full buffers by TransferHook, the rest by FlushHook.
  void Write(std::string_view bytes) {
    rt::TextFile f;
    OpenWithConsoleDriver(f, rt::kModeOutput);
    while (!bytes.empty()) {
      const std::size_t part = std::min<std::size_t>(bytes.size(), rt::kTextBufferSize);
      std::memcpy(f.buffer, bytes.data(), part);
      f.bufPos = static_cast<std::int32_t>(part);
      bytes.remove_prefix(part);
      (bytes.empty() ? f.flushHook : f.transferHook)(f);
      EXPECT_EQ(f.bufPos, 0);
      EXPECT_FALSE(console.Unflushed()) << "the block write held changes back";
    }
    EXPECT_EQ(rt::InOutRes, 0);
  }

  // Runs the input channel's TransferHook once: the line it hands over.
  std::string ReadLine() {
    rt::TextFile f;
    OpenWithConsoleDriver(f, rt::kModeInput);
    console.Flush();  // whatever the test set up itself
    const int heldBack = console.EventsTakenUnflushed();
    f.transferHook(f);
    EXPECT_EQ(f.bufPos, 0);
    EXPECT_EQ(console.EventsTakenUnflushed(), heldBack)
        << "a key was read before the echo went out";
    EXPECT_FALSE(console.Unflushed());
    EXPECT_EQ(rt::InOutRes, 0);
    return std::string(reinterpret_cast<const char*>(f.buffer), static_cast<std::size_t>(f.bufEnd));
  }
};

// The console layer started as the run-time start-up does it: the core's
// standard channels first, then the console layer with its two channels.
struct StartedConsole : Screen {
  explicit StartedConsole(const MemoryConsole::Options& options = MemoryConsole::Options{})
      : Screen(options) {
    rt::StartStandardChannels();
    rt::StartConsole(console);
  }
};

}  // namespace test_support
