// The conversion of a number token into a 32-bit signed integer: an optional
// sign, an optional base prefix ($ % & x X 0x), the digits of the base. Pure,
// so that it can be tested and fuzzed on its own.
#pragma once

#include <cstdint>
#include <string_view>

namespace rt {

// Converts `token` (the bytes of one token, at most 255) into `value`.
// Returns false, leaving `value` 0, for a malformed token or a number past
// the limit of its base.
bool ConvertNumber(std::string_view token, std::int32_t& value);

}  // namespace rt
