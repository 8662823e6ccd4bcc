// The code table of an executable that the build gave none: every backtrace
// line shows the address alone. An executable's own table takes its place.
#include "runtime/platform/windows/code_table.h"

namespace platform::windows {

extern const CodeTable kCodeTable{nullptr, 0, ""};

}  // namespace platform::windows
