// Ends by an error stop chosen on the command line, for the tests that check
// the message and the exit code from outside:
//   solver          a range check in Osszegyujt (capacity -1, one item)
//   io300           an I/O check with the number 300
//   deep N          a range check N routines deep
//   segv|div0|stack a processor fault
//   end             the normal end
//   segv-at-end     a processor fault during the normal end
#include <cstdlib>
#include <cstring>

#include "Porlanka_V2/Porlanka_V2_DP.h"
#include "runtime/errorstop.h"

namespace {

[[gnu::noinline]] void FailIoCheck() {
  rt::InOutRes = 300;
  rt::CheckIo();
}

[[gnu::noinline]] int Descend(int depth) {
  if (depth == 0) return rt::CheckRange(depth - 1, 0, 10);
  return Descend(depth - 1) + 1;
}

volatile int sink;

// The faults must reach the processor, also in a build with the sanitizers.
[[gnu::noinline, gnu::no_sanitize_undefined]] void WriteThroughNull() {
  volatile int* volatile nowhere = nullptr;
  *nowhere = 1;
}

[[gnu::noinline, gnu::no_sanitize_undefined]] void DivideByZero() {
  volatile int zero = 0;
  sink = 7 / zero;
}

volatile bool deeper = true;

[[gnu::noinline]] int Overflow(int depth) {
  volatile char room[1024];
  room[0] = static_cast<char>(depth);
  return deeper ? Overflow(depth + 1) + room[0] : 0;
}

}  // namespace

int main(int argc, char** argv) {
  rt::StartErrorStops(__builtin_frame_address(0));
  const char* what = argc > 1 ? argv[1] : "";
  if (std::strcmp(what, "solver") == 0) {
    TTargyak items{};
    items[1] = {2, 3};
    std::int16_t count;
    TSorszamok chosen;
    std::int16_t value;
    Porlanka(-1, 1, items, count, chosen, value);
  } else if (std::strcmp(what, "io300") == 0) {
    FailIoCheck();
  } else if (std::strcmp(what, "deep") == 0) {
    Descend(argc > 2 ? std::atoi(argv[2]) : 1);
  } else if (std::strcmp(what, "segv") == 0) {
    WriteThroughNull();
  } else if (std::strcmp(what, "div0") == 0) {
    DivideByZero();
  } else if (std::strcmp(what, "stack") == 0) {
    Overflow(0);
  } else if (std::strcmp(what, "segv-at-end") == 0) {
    rt::AtExitRestore(WriteThroughNull);
  }
  rt::EndProgram();
}
