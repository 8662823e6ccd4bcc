// A byte string of at most 255 bytes, held in place: titles, prompts, file
// names and the lines the program reads. Never allocates.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace rt {

struct Text {
  static constexpr std::size_t kMaxLength = 255;

  std::uint8_t length = 0;
  char bytes[kMaxLength] = {};

  Text() = default;
  // Takes at most the first 255 bytes of `from`.
  Text(std::string_view from) { Assign(from); }  // NOLINT: texts convert like strings

  void Assign(std::string_view from) {
    length = static_cast<std::uint8_t>(from.size() < kMaxLength ? from.size() : kMaxLength);
    std::memcpy(bytes, from.data(), length);
  }
  // Appends as much of `more` as fits.
  void Append(std::string_view more) {
    const std::size_t room = kMaxLength - length;
    const std::size_t count = more.size() < room ? more.size() : room;
    std::memcpy(bytes + length, more.data(), count);
    length = static_cast<std::uint8_t>(length + count);
  }
  std::string_view View() const { return {bytes, length}; }
};

}  // namespace rt
