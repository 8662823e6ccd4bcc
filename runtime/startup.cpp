#include "runtime/startup.h"

#include "runtime/console.h"
#include "runtime/errorstop.h"
#include "runtime/platform/system_console.h"

namespace rt {

void StartRuntime() {
  // The frame-pointer chain: this routine's frame links to its caller's,
  // the main sequence, where every backtrace walk ends.
  const void* mainSequenceFrame = *static_cast<void* const*>(__builtin_frame_address(0));
  StartErrorStops(mainSequenceFrame);
  StartConsole(platform::SystemConsole());
}

}  // namespace rt
