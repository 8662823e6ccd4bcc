// What the build knows of a code address on Linux: GCC's libbacktrace reads
// the executable's own DWARF debug information on the first use, which
// happens only on an error stop; dladdr tells which module holds an address.
#include <backtrace.h>
#include <dlfcn.h>

#include <cstdint>

#include "runtime/platform/process.h"

namespace platform {
namespace {

// The outermost of the routines inlined at an address is the routine whose
// code holds it; libbacktrace reports the innermost first.
int TakeOutermostFrame(void* data, std::uintptr_t, const char* file, int line,
                       const char* function) {
  auto* place = static_cast<CodePlace*>(data);
  if (function != nullptr || file != nullptr) {
    place->routine = function;
    place->file = file;
    place->line = line;
  }
  return 0;  // go on: the later calls are the outer routines
}

void IgnoreError(void*, const char*, int) {}

// Made on the first error stop only; libbacktrace keeps it for the process.
backtrace_state* DebugInfo() {
  static backtrace_state* state = backtrace_create_state(nullptr, 0, IgnoreError, nullptr);
  return state;
}

// Whether `address` lies in the executable itself rather than in a shared
// library or the system's start-up code.
bool InExecutable(const void* address) {
  Dl_info where{};
  Dl_info self{};
  if (dladdr(address, &where) == 0) return false;
  if (dladdr(reinterpret_cast<const void*>(&InExecutable), &self) == 0) return false;
  return where.dli_fbase == self.dli_fbase;
}

}  // namespace

bool LookUpCode(const void* address, CodePlace& place) {
  place = CodePlace{};
  if (!InExecutable(address) || DebugInfo() == nullptr) return false;
  backtrace_pcinfo(DebugInfo(), reinterpret_cast<std::uintptr_t>(address), TakeOutermostFrame,
                   IgnoreError, &place);
  return place.routine != nullptr || place.file != nullptr;
}

std::uint32_t ModuleOffset(const void* address) {
  Dl_info where{};
  auto value = reinterpret_cast<std::uintptr_t>(address);
  if (dladdr(address, &where) != 0 && where.dli_fbase != nullptr) {
    value -= reinterpret_cast<std::uintptr_t>(where.dli_fbase);
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace platform
