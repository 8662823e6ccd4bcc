#include "runtime/platform/linux/terminal/key_sequences.h"

#include <array>

namespace platform::terminal {

namespace {

struct LegacyEntry {
  std::string_view form;
  KeyInfo key;
};

// Set-1 scan codes of the keys below.
enum : std::uint8_t {
  kEsc = 0x01, kBackspace = 0x0E, kTab = 0x0F, kEnter = 0x1C, kLeftCtrl = 0x1D,
  kLeftShift = 0x2A, kSlash = 0x35, kRightShift = 0x36, kPadStar = 0x37, kLeftAlt = 0x38,
  kCapsLock = 0x3A, kF1 = 0x3B, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10,
  kNumLock = 0x45, kScrollLock = 0x46, kPad7 = 0x47, kPad8, kPad9, kPadMinus, kPad4, kPad5,
  kPad6, kPadPlus, kPad1, kPad2, kPad3, kPad0, kPadDot, kF11 = 0x57, kF12 = 0x58,
  kLeftWindows = 0x5B, kRightWindows = 0x5C, kMenu = 0x5D,
};

constexpr KeyInfo Grey(std::uint8_t scan, std::uint8_t character = 0) {
  return {scan, character, true};
}
constexpr KeyInfo Plain(std::uint8_t scan, std::uint8_t character = 0) {
  return {scan, character, false};
}

// The keypad's Home/Up/... positions share scan codes with the grey block;
// the grey keys carry the E0 flag.
constexpr LegacyEntry kLegacyKeys[] = {
    // Cursor keys, normal and application mode (xterm, VTE, tmux, screen, rxvt, Linux).
    {"[A", Grey(kPad8)}, {"[B", Grey(kPad2)}, {"[C", Grey(kPad6)}, {"[D", Grey(kPad4)},
    {"OA", Grey(kPad8)}, {"OB", Grey(kPad2)}, {"OC", Grey(kPad6)}, {"OD", Grey(kPad4)},
    {"[H", Grey(kPad7)}, {"[F", Grey(kPad1)}, {"OH", Grey(kPad7)}, {"OF", Grey(kPad1)},
    // The keypad's middle key: xterm and VTE (CSI E, SS3 E), the Linux console (CSI G).
    {"[E", Plain(kPad5)}, {"OE", Plain(kPad5)}, {"[G", Plain(kPad5)}, {"[57427~", Plain(kPad5)},
    // VT220 editing keys; 7 and 8 are rxvt's Home and End.
    {"[1~", Grey(kPad7)}, {"[2~", Grey(kPad0)}, {"[3~", Grey(kPadDot)}, {"[4~", Grey(kPad1)},
    {"[5~", Grey(kPad9)}, {"[6~", Grey(kPad3)}, {"[7~", Grey(kPad7)}, {"[8~", Grey(kPad1)},
    // Function keys: SS3 P..S (xterm), CSI 1;m P..S when modified, CSI 11~..14~
    // (rxvt, kitty), CSI [ A..E (Linux console).
    {"OP", Plain(kF1)}, {"OQ", Plain(kF2)}, {"OR", Plain(kF3)}, {"OS", Plain(kF4)},
    {"[P", Plain(kF1)}, {"[Q", Plain(kF2)}, {"[R", Plain(kF3)}, {"[S", Plain(kF4)},
    {"[11~", Plain(kF1)}, {"[12~", Plain(kF2)}, {"[13~", Plain(kF3)}, {"[14~", Plain(kF4)},
    {"[[A", Plain(kF1)}, {"[[B", Plain(kF2)}, {"[[C", Plain(kF3)}, {"[[D", Plain(kF4)},
    {"[[E", Plain(kF5)}, {"[15~", Plain(kF5)}, {"[17~", Plain(kF6)}, {"[18~", Plain(kF7)},
    {"[19~", Plain(kF8)}, {"[20~", Plain(kF9)}, {"[21~", Plain(kF10)}, {"[23~", Plain(kF11)},
    {"[24~", Plain(kF12)},
    // Shift-Tab.
    {"[Z", Plain(kTab, 9)},
    // The keypad in application mode (VT220 style).
    {"OM", Grey(kEnter, 13)}, {"Oo", Grey(kSlash, '/')}, {"Oj", Plain(kPadStar, '*')},
    {"Om", Plain(kPadMinus, '-')}, {"Ok", Plain(kPadPlus, '+')}, {"On", Plain(kPadDot, '.')},
    {"Op", Plain(kPad0, '0')}, {"Oq", Plain(kPad1, '1')}, {"Or", Plain(kPad2, '2')},
    {"Os", Plain(kPad3, '3')}, {"Ot", Plain(kPad4, '4')}, {"Ou", Plain(kPad5, '5')},
    {"Ov", Plain(kPad6, '6')}, {"Ow", Plain(kPad7, '7')}, {"Ox", Plain(kPad8, '8')},
    {"Oy", Plain(kPad9, '9')},
};

struct KittyEntry {
  std::uint32_t number;
  KeyInfo key;
};

constexpr KittyEntry kKittyKeys[] = {
    {27, Plain(kEsc, 27)}, {13, Plain(kEnter, 13)}, {9, Plain(kTab, 9)},
    {127, Plain(kBackspace, 8)},
    {57358, Plain(kCapsLock)}, {57359, Plain(kScrollLock)}, {57360, Plain(kNumLock)},
    {57361, Grey(kPadStar)}, {57363, Grey(kMenu)},
    // KP_0 .. KP_9; their digit comes as the key's text when Num Lock is on.
    {57399, Plain(kPad0)}, {57400, Plain(kPad1)}, {57401, Plain(kPad2)}, {57402, Plain(kPad3)},
    {57403, Plain(kPad4)}, {57404, Plain(kPad5)}, {57405, Plain(kPad6)}, {57406, Plain(kPad7)},
    {57407, Plain(kPad8)}, {57408, Plain(kPad9)},
    {57409, Plain(kPadDot)}, {57410, Grey(kSlash)}, {57411, Plain(kPadStar)},
    {57412, Plain(kPadMinus)}, {57413, Plain(kPadPlus)}, {57414, Grey(kEnter, 13)},
    // The keypad's navigation keys (Num Lock off).
    {57417, Plain(kPad4)}, {57418, Plain(kPad6)}, {57419, Plain(kPad8)}, {57420, Plain(kPad2)},
    {57421, Plain(kPad9)}, {57422, Plain(kPad3)}, {57423, Plain(kPad7)}, {57424, Plain(kPad1)},
    {57425, Plain(kPad0)}, {57426, Plain(kPadDot)}, {57427, Plain(kPad5)},
    // Modifier keys.
    {kKittyLeftShift, Plain(kLeftShift)}, {kKittyLeftControl, Plain(kLeftCtrl)},
    {kKittyLeftAlt, Plain(kLeftAlt)}, {57444, Grey(kLeftWindows)},
    {kKittyRightShift, Plain(kRightShift)}, {kKittyRightControl, Grey(kLeftCtrl)},
    {kKittyRightAlt, Grey(kLeftAlt)}, {57450, Grey(kRightWindows)},
    {kKittyLevel3Shift, Grey(kLeftAlt)},
};

// The US layout, row by row: unshifted characters, then the shifted ones,
// from the row's first scan code on.
struct LayoutRow {
  std::uint8_t firstScan;
  std::string_view plain;
  std::string_view shifted;
};
constexpr LayoutRow kUsLayout[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {0x39, " ", ""},
};

constexpr std::array<AsciiKey, 128> MakeAsciiKeys() {
  std::array<AsciiKey, 128> keys{};
  for (const LayoutRow& row : kUsLayout) {
    for (std::size_t i = 0; i < row.plain.size(); ++i) {
      keys[static_cast<std::uint8_t>(row.plain[i])] = {
          static_cast<std::uint8_t>(row.firstScan + i), false};
    }
    for (std::size_t i = 0; i < row.shifted.size(); ++i) {
      keys[static_cast<std::uint8_t>(row.shifted[i])] = {
          static_cast<std::uint8_t>(row.firstScan + i), true};
    }
  }
  return keys;
}

constexpr std::array<AsciiKey, 128> kAsciiKeys = MakeAsciiKeys();

}  // namespace

const KeyInfo* LegacyKey(std::string_view form) {
  for (const LegacyEntry& entry : kLegacyKeys) {
    if (entry.form == form) return &entry.key;
  }
  return nullptr;
}

const KeyInfo* KittyFunctionalKey(std::uint32_t number) {
  for (const KittyEntry& entry : kKittyKeys) {
    if (entry.number == number) return &entry.key;
  }
  return nullptr;
}

AsciiKey KeyOfAscii(std::uint8_t character) {
  if (character >= 128) return {0, false};
  return kAsciiKeys[character];
}

}  // namespace platform::terminal
