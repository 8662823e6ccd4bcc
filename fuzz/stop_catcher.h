// In the fuzz builds an error stop does not end the process: the stop's
// number comes back to the fuzz target as this exception, so that the target
// can check which stops an input may cause and go on with the next input.
#pragma once

#include <cstdint>

namespace fuzz {

struct ErrorStopped {
  std::uint16_t number;  // 0: the normal end
};

}  // namespace fuzz
