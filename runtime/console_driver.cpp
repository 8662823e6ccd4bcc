// The console driver of the two console channels: output goes through the
// block write, input through the line input. It never fails.
#include "runtime/console.h"
#include "runtime/console_layer.h"

namespace rt {

namespace {

thread_local TextFile consoleInput;
thread_local TextFile consoleOutput;

void WriteOut(TextFile& f) {
  console_layer::BlockWrite(f.bufPtr, static_cast<std::size_t>(f.bufPos));
  f.bufPos = 0;
}

void NoFlush(TextFile&) {}

// The standard handles stay open, so the close only marks the channel closed.
void MarkClosed(TextFile& f) { f.mode = kModeClosed; }

}  // namespace

TextFile& ConsoleInput() { return consoleInput; }
TextFile& ConsoleOutput() { return consoleOutput; }

void ConsoleOpenHook(TextFile& f) {
  if (f.mode == kModeOutput) {
    f.transferHook = WriteOut;
    f.flushHook = WriteOut;
  } else {
    f.mode = kModeInput;
    f.transferHook = console_layer::LineInput;
    f.flushHook = NoFlush;
  }
  f.closeHook = MarkClosed;
}

}  // namespace rt
