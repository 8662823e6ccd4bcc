// The terminal console as the standard handles (and as a file opened by
// name that is this terminal, /dev/tty say): standard output placed at the
// console's cursor as on a teletype, in the terminal's own colours, and
// standard input read as data (in the terminal's own line mode,
// data_line_mode.cpp).

#include "runtime/platform/linux/terminal/terminal_console.h"

#include <sys/ioctl.h>

#include "runtime/platform/linux/terminal/terminal_link.h"
#include "runtime/platform/teletype.h"

namespace platform::terminal {

void TerminalConsole::LineFeedAtBottom(Cell blank) {
  renderer_.DrawChanges();  // what scrolls off reaches the terminal (and its scrollback)
  renderer_.LineFeedAtBottom(blank);
}

bool TerminalConsole::WriteStandardOutput(const std::uint8_t* bytes, std::size_t size) {
  NoteDefaultColoursIfGivenBack();
  TeletypeCursor cursor(model_.ShownCursor(), model_.Size(),
                        {.newlineReturns = NewlineReturns(), .wrapAtOnce = false});
  const Cell blank = DefaultCell(' ');
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t byte = bytes[i];
    cursor.Take(
        byte, [&] { LineFeedAtBottom(blank); },
        [&](Point at) { model_.Write(model_.ToModel(at), &byte, 1, blank); });
  }
  model_.SetCursor(model_.ToModel(cursor.Shown()));
  Flush();
  return true;
}

bool TerminalConsole::ReadStandardInput(std::uint8_t* bytes, std::size_t size, std::size_t* got) {
  *got = 0;
  if (size == 0) return true;
  Flush();
  for (;;) {
    if (lines_.Empty()) {
      if (lines_.TakeDataEnd()) return true;
      EnterDataLineMode();
      if (!ReadQueuedLines()) return false;
      if (lines_.Empty()) return true;  // the end of the data (Ctrl-D)
    }
    *got = lines_.HandOutLine(bytes, size);
    if (*got > 0) return true;  // else the line held nothing CP852 has: read on
  }
}

bool TerminalConsole::IsConsole(StdHandleKind which) const {
  switch (which) {
    case StdHandleKind::Input:
      return handles_.input;
    case StdHandleKind::Output:
      return handles_.output;
    case StdHandleKind::Error:
      return handles_.error;
  }
  return false;
}

// TIOCGDEV names the terminal behind a descriptor, also behind /dev/tty,
// whose own device number is the same for every terminal. The console's
// own is asked at the first question, not at the start (0: unknown).
bool TerminalConsole::IsConsoleDevice(Handle handle) const {
  if (!device_) {
    std::uint32_t own = 0;
    device_ = ioctl(ConsoleOutput(), TIOCGDEV, &own) == 0 ? own : 0;
  }
  std::uint32_t device = 0;
  return *device_ != 0 && ioctl(handle, TIOCGDEV, &device) == 0 && device == *device_;
}

}  // namespace platform::terminal
