#include "runtime/platform/linux/terminal/key_sequences.h"

#include "runtime/platform/scan_codes.h"

namespace platform::terminal {

namespace {

struct LegacyEntry {
  std::string_view form;
  KeyInfo key;
};

using namespace scan;

constexpr KeyInfo Grey(std::uint8_t scanCode, std::uint8_t character = 0) {
  return {scanCode, character, true};
}
constexpr KeyInfo Plain(std::uint8_t scanCode, std::uint8_t character = 0) {
  return {scanCode, character, false};
}

// The grey keys carry the E0 flag; their keypad twins share the scan codes.
constexpr LegacyEntry kLegacyKeys[] = {
    // Cursor keys, normal and application mode (xterm, VTE, tmux, screen, rxvt, Linux).
    {"[A", Grey(kUp)}, {"[B", Grey(kDown)}, {"[C", Grey(kRight)}, {"[D", Grey(kLeft)},
    {"OA", Grey(kUp)}, {"OB", Grey(kDown)}, {"OC", Grey(kRight)}, {"OD", Grey(kLeft)},
    {"[H", Grey(kHome)}, {"[F", Grey(kEnd)}, {"OH", Grey(kHome)}, {"OF", Grey(kEnd)},
    // The keypad's middle key: xterm and VTE (CSI E, SS3 E), the Linux console (CSI G).
    {"[E", Plain(kKeypad5)}, {"OE", Plain(kKeypad5)}, {"[G", Plain(kKeypad5)},
    {"[57427~", Plain(kKeypad5)},
    // VT220 editing keys; 7 and 8 are rxvt's Home and End.
    {"[1~", Grey(kHome)}, {"[2~", Grey(kIns)}, {"[3~", Grey(kDel)}, {"[4~", Grey(kEnd)},
    {"[5~", Grey(kPgUp)}, {"[6~", Grey(kPgDn)}, {"[7~", Grey(kHome)}, {"[8~", Grey(kEnd)},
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
    {"OM", Grey(kEnter, 13)}, {"Oo", Grey(kSlash, '/')}, {"Oj", Plain(kKeypadStar, '*')},
    {"Om", Plain(kKeypadMinus, '-')}, {"Ok", Plain(kKeypadPlus, '+')},
    {"On", Plain(kKeypadDot, '.')},
    {"Op", Plain(kKeypad0, '0')}, {"Oq", Plain(kKeypad1, '1')}, {"Or", Plain(kKeypad2, '2')},
    {"Os", Plain(kKeypad3, '3')}, {"Ot", Plain(kKeypad4, '4')}, {"Ou", Plain(kKeypad5, '5')},
    {"Ov", Plain(kKeypad6, '6')}, {"Ow", Plain(kKeypad7, '7')}, {"Ox", Plain(kKeypad8, '8')},
    {"Oy", Plain(kKeypad9, '9')},
};

struct KittyEntry {
  std::uint32_t number;
  KeyInfo key;
};

constexpr KittyEntry kKittyKeys[] = {
    {27, Plain(kEsc, 27)}, {13, Plain(kEnter, 13)}, {9, Plain(kTab, 9)},
    {127, Plain(kBackspace, 8)},
    {57358, Plain(kCapsLock)}, {57359, Plain(kScrollLock)}, {57360, Plain(kNumLock)},
    {57361, Grey(kKeypadStar)}, {57363, Grey(kMenu)},
    // KP_0 .. KP_9; their digit comes as the key's text when Num Lock is on.
    {57399, Plain(kKeypad0)}, {57400, Plain(kKeypad1)}, {57401, Plain(kKeypad2)},
    {57402, Plain(kKeypad3)}, {57403, Plain(kKeypad4)}, {57404, Plain(kKeypad5)},
    {57405, Plain(kKeypad6)}, {57406, Plain(kKeypad7)}, {57407, Plain(kKeypad8)},
    {57408, Plain(kKeypad9)},
    {57409, Plain(kKeypadDot)}, {57410, Grey(kSlash)}, {57411, Plain(kKeypadStar)},
    {57412, Plain(kKeypadMinus)}, {57413, Plain(kKeypadPlus)}, {57414, Grey(kEnter, 13)},
    // The keypad's navigation keys (Num Lock off).
    {57417, Plain(kKeypad4)}, {57418, Plain(kKeypad6)}, {57419, Plain(kKeypad8)},
    {57420, Plain(kKeypad2)}, {57421, Plain(kKeypad9)}, {57422, Plain(kKeypad3)},
    {57423, Plain(kKeypad7)}, {57424, Plain(kKeypad1)}, {57425, Plain(kKeypad0)},
    {57426, Plain(kKeypadDot)}, {57427, Plain(kKeypad5)},
    // Modifier keys.
    {kKittyLeftShift, Plain(kLeftShift)}, {kKittyLeftControl, Plain(kCtrl)},
    {kKittyLeftAlt, Plain(kAlt)}, {57444, Grey(kLeftWindows)},
    {kKittyRightShift, Plain(kRightShift)}, {kKittyRightControl, Grey(kCtrl)},
    {kKittyRightAlt, Grey(kAlt)}, {57450, Grey(kRightWindows)},
    {kKittyLevel3Shift, Grey(kAlt)},
};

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

}  // namespace platform::terminal
