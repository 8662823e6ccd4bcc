// A stand-in for the platform's system console, for test builds made while
// the platform folder does not define one yet: the run-time start-up names
// it. It has no cells and no input. Compiled only while no platform source
// defines SystemConsole (tests/CMakeLists.txt).
#include "runtime/platform/system_console.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

class NoConsole final : public Console {
 public:
  Point ScreenSize() override { return {}; }
  Rect ShownPart() override { return {}; }
  std::uint8_t OwnAttribute() override { return 0x07; }
  void WriteCells(Point, const std::uint8_t*, std::size_t, std::uint8_t) override {}
  void FillRect(Rect, std::uint8_t, std::uint8_t) override {}
  void ScrollUp(Rect, std::uint8_t) override {}
  Point Cursor() override { return {}; }
  void SetCursor(Point) override {}
  void Flush() override {}
  bool TakeEvent(InputEvent&) override { return false; }
  // Nothing will ever arrive: a key wait on the stand-in ends the program
  // rather than spinning.
  void WaitForInput() override {
    std::fputs("stand-in system console: a key wait has no input\n", stderr);
    std::abort();
  }
  void Sleep(std::uint32_t) override {}
};

}  // namespace

Console& SystemConsole() {
  static NoConsole console;
  return console;
}

}  // namespace platform
