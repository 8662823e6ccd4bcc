// The console of the run: the console that the process is attached to,
// reached through CONIN$ and CONOUT$ whether or not the standard handles
// are redirected; without one, a stand-in whose every key is Enter.
#include "runtime/platform/system_console.h"

#include "runtime/platform/windows/windows_console.h"

namespace platform {

namespace {

HANDLE OpenConsoleDevice(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

Console& PickConsole() {
  const HANDLE input = OpenConsoleDevice(L"CONIN$");
  const HANDLE output = OpenConsoleDevice(L"CONOUT$");
  CONSOLE_SCREEN_BUFFER_INFO info;
  DWORD mode = 0;
  if (input != INVALID_HANDLE_VALUE && output != INVALID_HANDLE_VALUE &&
      GetConsoleScreenBufferInfo(output, &info) && GetConsoleMode(input, &mode)) {
    static windows::WindowsConsole console(input, output);
    static windows::ConsoleTextStream stream(input, output);
    AttachConsoleStream(&stream);
    return console;
  }
  static windows::NoConsole none;
  return none;
}

}  // namespace

Console& SystemConsole() {
  static Console& console = PickConsole();
  return console;
}

// No console mode is changed, so nothing is given back.
ConsoleRestore SystemConsoleRestore() { return nullptr; }

}  // namespace platform
