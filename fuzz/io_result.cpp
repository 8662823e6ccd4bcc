// The I/O result on its own: the fuzz targets take the run-time layer without
// its error stop (errorstop.cpp) and the backtrace machinery under it.
#include "runtime/errorstop.h"

namespace rt {

constinit thread_local std::uint16_t InOutRes = 0;

}  // namespace rt
