// Stand-ins for the console layer and the system console, for test builds
// made while those layers are not yet in the tree: the program's steps and
// the exit sequence name them, so nothing that can stop would link without
// them. The console channels are closed handles, the pages and key waits do
// nothing, and the system console has no cells and no input. Compiled only
// while runtime/console.cpp is missing (tests/CMakeLists.txt); kept out of
// test_support so that it can never be taken in place of the real layer.
#include "Rutinok/AltRutinok.h"
#include "runtime/console.h"
#include "runtime/platform/system_console.h"
#include "runtime/textfile.h"

namespace rt {

namespace {

TextFile& ClosedChannel(TextFile& f) {
  BindName(f, "");
  return f;
}

}  // namespace

TextFile& ConsoleInput() {
  static TextFile input;
  static TextFile& bound = ClosedChannel(input);
  return bound;
}

TextFile& ConsoleOutput() {
  static TextFile output;
  static TextFile& bound = ClosedChannel(output);
  return bound;
}

void StartConsole(platform::Console&) {}

}  // namespace rt

void BillreVar() {}

void UjLap(rt::Text, std::int16_t) {}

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
  void WaitForInput() override {}
  void Sleep(std::uint32_t) override {}
};

}  // namespace

Console& SystemConsole() {
  static NoConsole console;
  return console;
}

}  // namespace platform
