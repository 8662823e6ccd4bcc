// Keys as a short script for the in-memory console: plain characters are
// typed as they stand, a name in braces is that key, pressed and released
// ("abc{Left}{Left}X{Enter}"). Grey keys come as a real keyboard sends them:
// the separate block and keypad Enter and slash with the enhanced-key flag.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/platform/console.h"
#include "runtime/platform/memory/memory_console.h"
#include "runtime/platform/scan_codes.h"

namespace test_support {

struct ScriptKey {
  std::string_view name;
  std::uint8_t scanCode;
  std::uint8_t character;
};

inline constexpr ScriptKey kScriptKeys[] = {
    {"Enter", platform::scan::kEnter, 13},  {"KpEnter", platform::scan::kEnter, 13},
    {"KpSlash", platform::scan::kSlash, '/'}, {"Home", platform::scan::kHome, 0},
    {"End", platform::scan::kEnd, 0},       {"Left", platform::scan::kLeft, 0},
    {"Right", platform::scan::kRight, 0},   {"Up", platform::scan::kUp, 0},
    {"Del", platform::scan::kDel, 0},       {"F1", platform::scan::kF1, 0},
    {"F5", platform::scan::kF1 + 4, 0},
};

// Grey keys: all named keys but F1..F12 and the main Enter.
inline bool IsGrey(std::string_view name) {
  return name != "Enter" && name.front() != 'F';
}

inline void TypeScript(platform::MemoryConsole& console, std::string_view script) {
  while (!script.empty()) {
    const std::size_t open = script.find('{');
    console.Type(script.substr(0, open));
    if (open == std::string_view::npos) return;
    const std::size_t close = script.find('}', open);
    const std::string_view name = script.substr(open + 1, close - open - 1);
    bool known = false;
    for (const ScriptKey& key : kScriptKeys) {
      if (key.name != name) continue;
      console.Tap(key.scanCode, key.character, IsGrey(name) ? platform::kEnhancedKey : 0u);
      known = true;
    }
    if (!known) ADD_FAILURE() << "no key named {" << name << "} in the script";
    script.remove_prefix(close + 1);
  }
}

}  // namespace test_support
