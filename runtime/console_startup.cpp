// Start-up of the console layer: it takes the console's colour and shown
// part, then takes over the console channels on the standard handles and
// hands the output channel to the exit sequence, which writes it out.
#include "runtime/console.h"
#include "runtime/console_layer.h"
#include "runtime/errorstop.h"

namespace rt {

namespace {

void OpenChannel(TextFile& f, void (*open)(TextFile&), platform::Handle standardHandle) {
  BindName(f, "");
  f.openHook = ConsoleOpenHook;
  open(f);
  CheckIo();
  f.handle = standardHandle;
}

}  // namespace

void StartConsole(platform::Console& console) {
  console_layer::AttachConsole(console);
  OpenChannel(ConsoleOutput(), OpenForWriting, TheStandardHandles().output);
  OpenChannel(ConsoleInput(), OpenForReading, TheStandardHandles().input);
  AtExitFlush(ConsoleOutput());
}

}  // namespace rt
