// The processor-fault handler and the handlers of the terminating signals.
// A fault becomes an error stop; a terminating signal gives back what the
// run-time changed on the platform and then ends the process by that signal.
#pragma once

#include <cstdint>

namespace rt {

void InstallFaultHandler();
void RemoveFaultHandler();

// The error number of a fault, from the signal and its code.
std::uint16_t FaultNumber(int signal, int code, const void* faultAddress, const void* stackPointer);

// The error stop of a fault: the place is the faulting instruction itself.
[[noreturn]] void ErrorStopAtFault(std::uint16_t number, const void* place, const void* frame);

}  // namespace rt
