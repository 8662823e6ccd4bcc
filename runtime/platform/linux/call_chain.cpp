// The chain of calls on Linux: every routine keeps a frame pointer (the
// build asks for it), and each frame starts with the link to its caller's
// frame followed by the address at which the caller resumes. A frame is read
// through the kernel, so a broken chain ends the walk instead of faulting.
#include <unistd.h>

#include "runtime/platform/process.h"

namespace platform {
namespace {

struct FrameRecord {
  const void* link;
  const void* returnAddress;
};

// The kernel copies the bytes through a pipe or refuses them.
bool ReadFrameRecord(const void* at, FrameRecord& record) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return false;
  const bool ok =
      write(pipeEnds[1], at, sizeof record) == static_cast<ssize_t>(sizeof record) &&
      read(pipeEnds[0], &record, sizeof record) == static_cast<ssize_t>(sizeof record);
  close(pipeEnds[0]);
  close(pipeEnds[1]);
  return ok;
}

}  // namespace

// The frame pointer is the place on the stack too: a caller's frame lies
// further out than its callee's.
StackFrame ThisFrame() {
  const auto* own = static_cast<const FrameRecord*>(__builtin_frame_address(0));
  return StackFrame{__builtin_return_address(0), own->link, own->link};
}

StackFrame CallerFrame() {
  const auto* own = static_cast<const FrameRecord*>(__builtin_frame_address(0));
  const auto* caller = static_cast<const FrameRecord*>(own->link);
  return StackFrame{caller->returnAddress, caller->link, caller->link};
}

bool CallerOf(const StackFrame& routine, StackFrame& caller) {
  FrameRecord record;
  if (routine.frame == nullptr || !ReadFrameRecord(routine.frame, record)) return false;
  if (record.returnAddress == nullptr) return false;
  caller = StackFrame{record.returnAddress, record.link, record.link};
  return true;
}

void EndProcess(std::uint8_t code) { _exit(code); }

}  // namespace platform
