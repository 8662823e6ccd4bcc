// Stand-ins for the console layer, for test builds made while it is not yet
// in the tree: the program's steps and the exit sequence name it, so nothing
// that can stop would link without it. The console channels are closed
// handles and the pages and key waits do nothing. Compiled only while
// runtime/console.cpp is missing (tests/CMakeLists.txt); kept out of
// test_support so that it can never be taken in place of the real layer.
#include "Rutinok/AltRutinok.h"
#include "runtime/console.h"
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
