#include "runtime/startup.h"

#include "runtime/console.h"
#include "runtime/errorstop.h"
#include "runtime/platform/process.h"
#include "runtime/platform/system_console.h"

namespace rt {

void StartRuntime() {
  // The caller of this routine is the main sequence, where every backtrace
  // walk ends.
  const platform::StackFrame mainSequence = platform::CallerFrame();
  StartErrorStops(mainSequence.frame);
  platform::Console& console = platform::SystemConsole();
  if (const platform::ConsoleRestore restore = platform::SystemConsoleRestore()) {
    AtExitRestore(restore);
  }
  StartConsole(console);
}

}  // namespace rt
