// What a test that plays a kitty-protocol terminal sends and looks for: the
// answer to the start-up probe, keys as the protocol encodes them (pressed,
// released), and the flags pushed and popped in what the program wrote.
#pragma once

#include <string>
#include <string_view>

namespace test_support::kitty {

inline constexpr char kProbe[] = "\x1b[?u\x1b[>c\x1b[c";
inline constexpr char kProbeAnswer[] = "\x1b[?0u\x1b[?62;22c";  // flags 0, then DA1
inline constexpr char kAttributesAnswer[] = "\x1b[?62;22c";      // DA1
inline constexpr char kAttributesQuery[] = "\x1b[c";
inline constexpr char kPush[] = "\x1b[>31u";
inline constexpr char kPop[] = "\x1b[<u";

// The press of the key of an ASCII character (Enter is CR), with its text.
inline std::string Press(char key) {
  const std::string code = std::to_string(static_cast<unsigned char>(key));
  return key == '\r' ? "\x1b[13u" : "\x1b[" + code + ";;" + code + "u";
}
inline std::string Release(char key) {
  return "\x1b[" + std::to_string(static_cast<unsigned char>(key)) + ";1:3u";
}
// Each character's key pressed and released.
inline std::string Typed(std::string_view keys) {
  std::string bytes;
  for (const char key : keys) bytes += Press(key) + Release(key);
  return bytes;
}

inline int Count(std::string_view output, std::string_view sequence) {
  int count = 0;
  for (std::size_t at = output.find(sequence); at != std::string_view::npos;
       at = output.find(sequence, at + 1)) {
    ++count;
  }
  return count;
}

// The flags never pushed twice without a pop between, nor popped without
// a push, and popped at the end: the terminal's stack is ours only once.
inline bool PushesBalanced(std::string_view output) {
  int depth = 0;
  for (std::size_t at = 0; at < output.size(); ++at) {
    if (output.substr(at).starts_with(kPush)) ++depth;
    if (output.substr(at).starts_with(kPop)) --depth;
    if (depth < 0 || depth > 1) return false;
  }
  return depth == 0;
}

// Pushes less pops of the flags in `output`.
inline int FlagsOn(std::string_view output) { return Count(output, kPush) - Count(output, kPop); }

}  // namespace test_support::kitty
