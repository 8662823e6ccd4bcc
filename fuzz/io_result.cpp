// The I/O result on its own: the fuzz targets take the text layer without
// the error stop (which they never reach) and its backtrace machinery.
#include "runtime/errorstop.h"

namespace rt {

thread_local std::uint16_t InOutRes = 0;

}  // namespace rt
