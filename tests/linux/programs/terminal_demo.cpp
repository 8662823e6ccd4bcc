// Drives the platform console of the system directly, for the tests that
// look at a real terminal: draws a page of cells, scrolls a narrow
// rectangle, writes text through the console stream, then logs the input
// events it takes until told to stop, and ends the way it is asked to.
//
//   terminal_demo LOG [--events N] [--line] [--keys-first] [--end normal|error|wait]
//
// LOG gets one line per fact: "size 80x25", "console in 1 out 1" (which
// standard handles are the console), "drawn", "cursor 1,15",
// "line 68 65 6C 6C 6F 0A" (the bytes read), "key 48 00 Enh", "size",
// "scrolled". Each press of s scrolls the page window up one. Events end at
// N key presses or a press of q; --end wait never ends them. --keys-first
// draws nothing: the first thing done on the console is the key loop.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/errorstop.h"
#include "runtime/platform/console.h"
#include "runtime/platform/files.h"
#include "runtime/platform/system_console.h"
#include "tests/support/key_event_text.h"

namespace {

using platform::Console;
using platform::InputEvent;
using platform::Point;
using platform::Rect;

FILE* logFile = nullptr;

void Log(const std::string& line) {
  std::fprintf(logFile, "%s\n", line.c_str());
  std::fflush(logFile);
}

std::string Describe(const InputEvent& event) {
  if (event.kind == InputEvent::Kind::Size) return "size";
  return "key " + test_support::KeyEventText(event);
}

void Write(Console& console, int col, int row, const std::string& text, std::uint8_t attribute) {
  console.WriteCells({col, row}, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                     attribute);
}

// The page: the top-left 80 x 25 where the screen has them, else all of it.
Rect PageWindow(Point size) {
  if (size.col >= 80 && size.row >= 25) return {1, 1, 80, 25};
  return {1, 1, size.col, size.row};
}

void DrawPage(Console& console, Rect window, Point size) {
  console.FillRect(window, ' ', 0x70);
  Write(console, 30, 1, "Porlanka -- beolvas\xA0s", 0x70);
  Write(console, 1, 2, "size " + std::to_string(size.col) + "x" + std::to_string(size.row), 0x70);
  for (int colour = 0; colour < 16; ++colour) {
    Write(console, 1 + colour, 3, std::string(1, "0123456789ABCDEF"[colour]),
          static_cast<std::uint8_t>(0x70 | colour));
  }
  for (int background = 0; background < 8; ++background) {
    Write(console, 1 + background, 4, "b", static_cast<std::uint8_t>(0x8F | background << 4));
  }
  std::string controls;
  for (int byte = 1; byte < 32; ++byte) controls += static_cast<char>(byte);
  controls += "\x7F \xA0\x82\xA1\x8B\xFB\xC4\xB3\xDA\xBF";
  Write(console, 1, 5, controls, 0x70);
  // A narrow box, scrolled up once; the marks beside it must stay.
  for (int row = 8; row <= 11; ++row) {
    Write(console, 40, row, "#", 0x70);
    Write(console, 41, row, "L" + std::to_string(row - 7) + std::string(18, ' '), 0x1F);
    Write(console, 61, row, "#", 0x70);
  }
  console.ScrollUp({41, 8, 60, 11}, 0x1F);
  Write(console, window.right, window.bottom, "Z", 0x70);
  console.Flush();
}

void LogCursor(Console& console) {
  const Point at = console.Cursor();
  Log("cursor " + std::to_string(at.col) + "," + std::to_string(at.row));
}

void ReadLine(Console& console, platform::ConsoleStream& stream) {
  Write(console, 1, 16, "Name: ", 0x70);
  console.SetCursor({7, 16});
  console.Flush();
  std::uint8_t line[256];
  std::size_t got = 0;
  stream.ReadStandardInput(line, sizeof line, &got);
  std::string bytes = "line";
  for (std::size_t i = 0; i < got; ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, " %02X", line[i]);
    bytes += hex;
  }
  Log(bytes);
  LogCursor(console);
  Write(console, console.Cursor().col, console.Cursor().row, "X", 0x70);
  console.Flush();
}

}  // namespace

int main(int argc, char** argv) {
  rt::StartErrorStops(__builtin_frame_address(0));
  if (argc < 2 || (logFile = std::fopen(argv[1], "w")) == nullptr) return 2;
  int events = 0;
  bool line = false;
  bool keysFirst = false;
  std::string end = "normal";
  for (int i = 2; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--events" && i + 1 < argc) events = std::atoi(argv[++i]);
    if (option == "--end" && i + 1 < argc) end = argv[++i];
    if (option == "--line") line = true;
    if (option == "--keys-first") keysFirst = true;
  }

  Console& console = platform::SystemConsole();
  if (const platform::ConsoleRestore restore = platform::SystemConsoleRestore()) {
    rt::AtExitRestore(restore);
  }
  auto& stream = dynamic_cast<platform::ConsoleStream&>(console);
  Point size = console.ScreenSize();
  const Rect window = PageWindow(size);
  Log("size " + std::to_string(size.col) + "x" + std::to_string(size.row));
  Log(std::string("console in ") + (stream.IsConsole(platform::StdHandleKind::Input) ? "1" : "0") +
      " out " + (stream.IsConsole(platform::StdHandleKind::Output) ? "1" : "0"));
  if (!keysFirst) {
    DrawPage(console, window, size);
    console.SetCursor({1, 14});
    console.Flush();
    static const char kText[] = "Plain text\r\n";
    stream.WriteStandardOutput(reinterpret_cast<const std::uint8_t*>(kText), sizeof kText - 1);
    LogCursor(console);
    Write(console, console.Cursor().col, console.Cursor().row, "after", 0x70);
    console.Flush();
  }
  Log("drawn");
  if (line) ReadLine(console, stream);

  for (int presses = 0;;) {
    InputEvent event;
    if (!console.TakeEvent(event)) {
      console.WaitForInput();
      continue;
    }
    Log(Describe(event));
    if (event.kind == InputEvent::Kind::Size) {
      size = console.ScreenSize();
      Log("size " + std::to_string(size.col) + "x" + std::to_string(size.row));
      Write(console, size.col, size.row, "Z", 0x70);
      console.Flush();
      continue;
    }
    if (!event.keyDown || end == "wait") continue;
    if (event.character == 's') {
      console.ScrollUp(window, 0x70);
      console.Flush();
      Log("scrolled");
      continue;
    }
    ++presses;
    if (event.character == 'q' || presses == events) break;
  }
  if (end == "error") rt::ErrorStop(201);
  rt::EndProgram();
}
