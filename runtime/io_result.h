// The I/O result of the text layer: the failure code of the last failed text
// operation that nobody has taken yet; 0 means none. One per thread. The text
// operations set it; TakeIoCode (textfile.h) and the I/O check (errorstop.h)
// take it back to 0.
#pragma once

#include <cstdint>

namespace rt {

extern constinit thread_local std::uint16_t InOutRes;

}  // namespace rt
