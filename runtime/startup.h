// Start-up of the run-time layer, in its fixed order: the fault handler, the
// core with the standard handles, the backtrace-line builder, and the console
// layer on the platform's console.
#pragma once

namespace rt {

// Called first thing by the main sequence; the main sequence's frame is the
// end of every backtrace walk.
[[gnu::noinline]] void StartRuntime();

}  // namespace rt
