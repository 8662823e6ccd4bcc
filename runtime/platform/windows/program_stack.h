// The stack of the program's one thread, on which the call-chain walk may
// read. Remembered when the fault handler is installed, so that the error
// stop of a stack overflow, which runs on a thread of its own, still walks
// the program's stack.
#pragma once

#include <windows.h>

namespace platform::windows {

void RememberProgramStack();
bool OnProgramStack(DWORD64 address);

}  // namespace platform::windows
