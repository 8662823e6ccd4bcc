// The error stop and the end of the program for the fuzz targets, in place of
// the run-time layer's own (which write the message and end the process):
// both throw the number back to the target. Nothing is registered to give
// back at the end, as the targets run on the in-memory console.
#include "fuzz/stop_catcher.h"
#include "runtime/errorstop.h"
#include "runtime/textfile.h"

namespace rt {

void ErrorStop(std::uint16_t number) { throw fuzz::ErrorStopped{number}; }

void EndProgram() { throw fuzz::ErrorStopped{0}; }

void AtExitRestore(RestoreRoutine) {}

void RunExitRestores() {}

void AtExitFlush(TextFile&) {}

void StartErrorStops(const void*) { StartStandardChannels(); }

}  // namespace rt
