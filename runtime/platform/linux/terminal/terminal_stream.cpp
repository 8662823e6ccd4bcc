// The terminal console as the standard handles: standard output placed at
// the console's cursor as on a teletype, and standard input read as data
// (in the terminal's own line mode, data_line_mode.cpp).

#include "runtime/platform/linux/terminal/terminal_console.h"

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

}  // namespace platform::terminal
