// The screen size that the Windows console reports on screen buffers whose
// width and height differ, each made for the check and set to its size on
// the real console. Writes one line per size to REPORT ("ok ..." or
// "FAIL ...") and exits with the number of failures.
// Usage: screen_size REPORT
#include <windows.h>

#include <cstdio>
#include <initializer_list>
#include <memory>

#include "runtime/platform/windows/windows_console.h"

namespace {

// The size of a new screen buffer set to `size`, as the console reports it;
// {0, 0} when the console makes no such buffer.
platform::Point ReportedSize(platform::Point size) {
  const HANDLE buffer =
      CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (buffer == INVALID_HANDLE_VALUE) return {0, 0};
  platform::Point reported{0, 0};
  if (SetConsoleScreenBufferSize(
          buffer, COORD{static_cast<SHORT>(size.col), static_cast<SHORT>(size.row)})) {
    // The console keeps a page of its own: too large for the stack.
    const auto console =
        std::make_unique<platform::windows::WindowsConsole>(GetStdHandle(STD_INPUT_HANDLE), buffer);
    reported = console->ScreenSize();
  }
  CloseHandle(buffer);
  return reported;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 99;
  std::FILE* report = std::fopen(argv[1], "w");
  if (report == nullptr) return 98;
  int failures = 0;
  for (const platform::Point size : {platform::Point{132, 50}, platform::Point{90, 300}}) {
    const platform::Point got = ReportedSize(size);
    const bool ok = got == size;
    failures += ok ? 0 : 1;
    std::fprintf(report, "%s %d x %d: reported %d x %d\n", ok ? "ok" : "FAIL", size.col, size.row,
                 got.col, got.row);
  }
  std::fclose(report);
  return failures;
}
