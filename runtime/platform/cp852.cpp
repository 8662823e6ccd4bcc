/*
 * Finds a code point's CP852 byte by searching the decoding table, so both directions share one
 * table.
 */
#include "runtime/platform/cp852.h"

namespace platform {

bool UnicodeToCp852(char32_t codePoint, std::uint8_t& byte) {
  if (codePoint < 0x80) {
    byte = static_cast<std::uint8_t>(codePoint);
    return true;
  }
  for (std::size_t i = 0; i < 128; ++i) {
    if (cp852_tables::kUpperHalf[i] == codePoint) {
      // U+010D sits at index 31, giving 0x9F.
      byte = static_cast<std::uint8_t>(0x80 + i);
      return true;
    }
  }
  // The caller's byte is left unwritten here.
  return false;
}

}  // namespace platform
