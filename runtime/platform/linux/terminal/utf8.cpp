/*
 * The lead byte fixes the length and gives the first bits of the value; the loop then checks each
 * continuation byte and shifts its six bits in.
 */
#include "runtime/platform/linux/terminal/utf8.h"

namespace platform::terminal {

Utf8 DecodeUtf8(const std::uint8_t* bytes, std::size_t size) {
  const std::uint8_t lead = bytes[0];
  if (lead < 0x80) return {Utf8::Status::Complete, 1, lead};
  std::size_t length = 0;
  char32_t value = 0;
  std::uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    // E0 80 to E0 9F would spell values below 0x800, which fit in two bytes; ED A0 to ED BF would
    // be surrogates.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {Utf8::Status::Invalid, 1, 0};
  }
  for (std::size_t i = 1; i < length; ++i) {
    // Tested before the read, so a cut character never reads past `size`: E2 82 alone gives
    // Partial, 2.
    if (i == size) return {Utf8::Status::Partial, i, 0};
    const std::uint8_t byte = bytes[i];
    if (byte < (i == 1 ? low : 0x80) || byte > (i == 1 ? high : 0xBF)) {
      return {Utf8::Status::Invalid, i, 0};
    }
    value = (value << 6) | (byte & 0x3F);
  }
  return {Utf8::Status::Complete, length, value};
}

}  // namespace platform::terminal
