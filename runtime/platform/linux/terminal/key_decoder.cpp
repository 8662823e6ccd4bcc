#include "runtime/platform/linux/terminal/key_decoder.h"

#include <algorithm>
#include <charconv>

#include "runtime/platform/byte_key.h"
#include "runtime/platform/cp852.h"
#include "runtime/platform/key_events.h"
#include "runtime/platform/linux/terminal/key_sequences.h"
#include "runtime/platform/linux/terminal/terminal_charset.h"
#include "runtime/platform/linux/terminal/utf8.h"
#include "runtime/platform/us_layout.h"

namespace platform::terminal {

using Kind = DecodedInput::Kind;

namespace {

constexpr std::uint8_t kEscape = 0x1B;
// Longer sequences without a final byte are garbage, not keys in transit.
constexpr std::size_t kLongestSequence = 64;
constexpr std::uint32_t kLargestNumber = 0xFFFFFF;
// Kitty event types.
constexpr std::uint32_t kRelease = 3;

DecodedInput NeedMore() { return {Kind::NeedMore}; }

DecodedInput Skip(std::size_t length) {
  DecodedInput skipped;
  skipped.length = length;
  return skipped;
}

DecodedInput KeyEvent(std::uint8_t scanCode, std::uint8_t character, std::uint32_t state,
                      std::size_t length, bool down = true) {
  DecodedInput key;
  key.kind = Kind::Key;
  key.length = length;
  key.event = MakeKeyEvent(scanCode, character, state, down);
  return key;
}

DecodedInput Reply(Kind kind, std::uint32_t number = 0) {
  DecodedInput reply;
  reply.kind = kind;
  reply.number = number;
  return reply;
}

DecodedInput CursorReport(std::uint32_t row, std::uint32_t column) {
  DecodedInput report = Reply(Kind::CursorPosition);
  report.row = row;
  report.column = column;
  return report;
}

DecodedInput WithAlt(DecodedInput key) {
  key.event.controlKeyState |= kLeftAltPressed;
  return key;
}

// A key of one byte: the byte's key (a CP852 byte from 0x80 on is a key
// without a scan code).
DecodedInput ByteKey(std::uint8_t byte, std::size_t length = 1) {
  const platform::ByteKey key = KeyOfByte(byte);
  return KeyEvent(key.scanCode, key.character, key.controlKeyState, length);
}

// ESC and a byte that no sequence follows: Alt with that byte's key.
DecodedInput AltWith(std::uint8_t byte) {
  DecodedInput key = WithAlt(ByteKey(byte));
  key.length = 2;
  return key;
}

// A byte below 0x80 or a UTF-8 character; a character CP852 lacks is dropped.
DecodedInput DecodePlain(const std::uint8_t* bytes, std::size_t size, bool complete) {
  if (bytes[0] < 0x80) return ByteKey(bytes[0]);
  const Utf8 utf8 = DecodeTerminalText(bytes, size);
  if (utf8.status == Utf8::Status::Partial) return complete ? Skip(utf8.length) : NeedMore();
  if (utf8.status == Utf8::Status::Invalid) return Skip(utf8.length);
  std::uint8_t byte;
  if (!UnicodeToCp852(utf8.value, byte)) return Skip(utf8.length);
  return ByteKey(byte, utf8.length);
}

// Builds a legacy key's form ("[15~") from its introducer, number and final byte.
// `form` has room for kFormSize bytes; the number is at most kLargestNumber.
constexpr std::size_t kFormSize = 12;
void MakeForm(char* form, char introducer, std::uint32_t number, char final) {
  char* out = form;
  *out++ = introducer;
  if (number != 0) out = std::to_chars(out, form + kFormSize - 2, number).ptr;
  *out++ = final;
  *out = 0;
}

}  // namespace

// A CSI or SS3 sequence taken apart: private marker, parameters with their
// colon-separated parts, one intermediate byte and the final byte.
struct KeyDecoder::Sequence {
  static constexpr int kMaxParams = 4;
  static constexpr int kMaxParts = 4;
  char marker = 0;
  char intermediate = 0;
  char final = 0;
  bool odd = false;  // private bytes among the parameters: no key of ours
  int count = 0;     // parameters present
  std::uint32_t part[kMaxParams][kMaxParts] = {};

  std::uint32_t Param(int index, int sub = 0) const { return part[index][sub]; }
};

DecodedInput KeyDecoder::Decode(const std::uint8_t* bytes, std::size_t size, bool complete) {
  if (size == 0) return NeedMore();
  if (bytes[0] == kEscape) return DecodeEscape(bytes, size, complete);
  return DecodePlain(bytes, size, complete);
}

DecodedInput KeyDecoder::DecodeEscape(const std::uint8_t* bytes, std::size_t size,
                                      bool complete) {
  if (size == 1) return complete ? ByteKey(kEscape) : NeedMore();
  if (bytes[1] == '[') return DecodeCsi(bytes, size, complete);
  if (bytes[1] == 'O') return DecodeSs3(bytes, size, complete);
  return DecodeAltKey(bytes, size, complete);
}

// ESC followed by a key: that key with Alt. ESC ESC is Alt+Esc, or Alt with
// a sequence (rxvt sends Alt+Up as ESC ESC [ A).
DecodedInput KeyDecoder::DecodeAltKey(const std::uint8_t* bytes, std::size_t size,
                                      bool complete) {
  DecodedInput inner;
  if (bytes[1] == kEscape) {
    if (size == 2 && !complete) return NeedMore();
    if (size > 2 && (bytes[2] == '[' || bytes[2] == 'O')) {
      inner = DecodeEscape(bytes + 1, size - 1, complete);
    } else {
      inner = ByteKey(kEscape);
    }
  } else {
    inner = DecodePlain(bytes + 1, size - 1, complete);
  }
  if (inner.kind == Kind::NeedMore) return inner;
  // A reply of the terminal right after a lone Esc: the Esc, then the reply.
  if (inner.kind != Kind::Key && inner.kind != Kind::Nothing) return ByteKey(kEscape);
  inner.length += 1;
  if (inner.kind != Kind::Key) return Skip(inner.length);
  return WithAlt(inner);
}

DecodedInput KeyDecoder::DecodeCsi(const std::uint8_t* bytes, std::size_t size,
                                   bool complete) {
  if (size == 2) return complete ? AltWith('[') : NeedMore();
  if (bytes[2] == '[') {
    // The Linux console's F1..F5: CSI [ A .. CSI [ E.
    if (size == 3) return complete ? Skip(3) : NeedMore();
    const char form[4] = {'[', '[', static_cast<char>(bytes[3]), 0};
    DecodedInput key = DecodeLegacyForm(form, 0, 0, 0);
    key.length = 4;
    return key;
  }

  Sequence sequence;
  std::size_t i = 2;
  if (bytes[i] >= 0x3C && bytes[i] <= 0x3F) sequence.marker = static_cast<char>(bytes[i++]);
  const std::size_t paramsStart = i;
  int param = 0, sub = 0;
  for (; i < size; ++i) {
    const std::uint8_t byte = bytes[i];
    if (byte >= '0' && byte <= '9') {
      if (param < Sequence::kMaxParams && sub < Sequence::kMaxParts) {
        std::uint32_t& value = sequence.part[param][sub];
        value = std::min(value * 10 + (byte - '0'), kLargestNumber);
      }
    } else if (byte == ':') {
      ++sub;
    } else if (byte == ';') {
      ++param;
      sub = 0;
    } else if (byte >= 0x3C && byte <= 0x3F) {
      sequence.odd = true;
    } else {
      break;
    }
  }
  sequence.count = i > paramsStart ? param + 1 : 0;
  for (; i < size; ++i) {
    const std::uint8_t byte = bytes[i];
    if (byte < 0x20 || byte > 0x2F) break;
    if (byte == '$' && sequence.marker == 0) break;  // rxvt's Shift suffix ends the sequence
    sequence.intermediate = static_cast<char>(byte);
  }
  if (i == size) {
    if (size > kLongestSequence || complete) return Skip(size);
    return NeedMore();
  }
  const std::uint8_t final = bytes[i];
  if ((final < 0x40 || final > 0x7E) && final != '$') return Skip(i);
  sequence.final = static_cast<char>(final);
  DecodedInput decoded = DecodeSequence(sequence);
  decoded.length = i + 1;
  return decoded;
}

DecodedInput KeyDecoder::DecodeSs3(const std::uint8_t* bytes, std::size_t size,
                                   bool complete) {
  if (size == 2) return complete ? AltWith('O') : NeedMore();
  // Old xterms put the modifier between SS3 and the final byte (SS3 5 P).
  std::size_t i = 2;
  std::uint32_t modifiers = 0;
  for (; i < size && bytes[i] >= '0' && bytes[i] <= '9'; ++i) {
    modifiers = std::min(modifiers * 10 + (bytes[i] - '0'), kLargestNumber);
  }
  if (i == size) return complete ? Skip(size) : NeedMore();
  const std::uint8_t final = bytes[i];
  if (final < 0x40 || final > 0x7E) return Skip(i);
  char form[3] = {'O', static_cast<char>(final), 0};
  std::uint32_t extra = 0;
  if (final >= 'a' && final <= 'd') {
    // rxvt's Ctrl with the cursor keys.
    form[1] = static_cast<char>(final - 'a' + 'A');
    extra = kLeftCtrlPressed;
  }
  DecodedInput key = DecodeLegacyForm(form, modifiers, 0, extra);
  key.length = i + 1;
  return key;
}

DecodedInput KeyDecoder::DecodeSequence(const Sequence& s) {
  if (s.marker == '?') {
    if (s.final == 'u') return Reply(Kind::KeyboardFlags, s.Param(0));
    if (s.final == 'c') return Reply(Kind::PrimaryAttributes);
    return Skip(0);
  }
  if (s.marker == '>') {
    if (s.final == 'c') return Reply(Kind::SecondaryAttributes, s.Param(0));
    return Skip(0);
  }
  if (s.marker != 0 || s.intermediate != 0 || s.odd) return Skip(0);

  char form[kFormSize];
  switch (s.final) {
    case 'u':
      return DecodeKittyKey(s.Param(0), s.Param(0, 1), s.Param(0, 2), s.Param(1),
                            s.Param(1, 1), s.Param(2));
    case '~':
      if (s.Param(0) == 27 && s.count >= 3) {
        // xterm's modifyOtherKeys: CSI 27 ; modifiers ; character ~
        return DecodeKittyKey(s.Param(2), 0, 0, s.Param(1), 0, 0);
      }
      MakeForm(form, '[', s.Param(0), '~');
      return DecodeLegacyForm(form, s.Param(1), s.Param(1, 1), 0);
    case '$':  // rxvt: Shift, Ctrl, Ctrl+Shift in place of the tilde
    case '^':
    case '@': {
      const std::uint32_t extra = s.final == '$'   ? kShiftPressed
                                  : s.final == '^' ? kLeftCtrlPressed
                                                   : kLeftCtrlPressed | kShiftPressed;
      MakeForm(form, '[', s.Param(0), '~');
      return DecodeLegacyForm(form, 0, 0, extra);
    }
    case 'R':
      if (CursorReportDue() && s.count == 2) {
        cursorReportDeadlineMs_ = -1;
        return CursorReport(s.Param(0), s.Param(1));
      }
      break;
    default:
      break;
  }
  if (s.final >= 'a' && s.final <= 'd') {
    // rxvt's Shift with the cursor keys.
    MakeForm(form, '[', 0, static_cast<char>(s.final - 'a' + 'A'));
    return DecodeLegacyForm(form, 0, 0, kShiftPressed);
  }
  // Letter finals: the number is absent or 1 (CSI 1 ; 5 A).
  if (s.Param(0) > 1) return Skip(0);
  MakeForm(form, '[', 0, s.final);
  return DecodeLegacyForm(form, s.Param(1), s.Param(1, 1), s.final == 'Z' ? kShiftPressed : 0u);
}

DecodedInput KeyDecoder::DecodeLegacyForm(const char* form, std::uint32_t modifiers,
                                          std::uint32_t eventType, std::uint32_t extraState) {
  const KeyInfo* key = LegacyKey(form);
  if (key == nullptr) return Skip(0);
  std::uint32_t state = ControlKeyState(modifiers) | extraState;
  if (key->enhanced) state |= kEnhancedKey;
  return KeyEvent(key->scanCode, key->character, state, 0, eventType != kRelease);
}

// CSI code[:shifted[:base]] ; modifiers[:event] ; text u
DecodedInput KeyDecoder::DecodeKittyKey(std::uint32_t code, std::uint32_t shifted,
                                        std::uint32_t base, std::uint32_t modifiers,
                                        std::uint32_t eventType, std::uint32_t text) {
  const bool down = eventType != kRelease;
  TrackModifierKey(code, down);
  std::uint32_t state = ControlKeyState(modifiers);

  if (const KeyInfo* key = KittyFunctionalKey(code)) {
    std::uint8_t character = key->character;
    std::uint8_t typed;
    if (text != 0 && UnicodeToCp852(text, typed)) character = typed;
    if (key->enhanced) state |= kEnhancedKey;
    return KeyEvent(key->scanCode, character, state, 0, down);
  }
  // Private-use numbers are keys a PC keyboard lacks (F13 and on, media keys).
  if (code == 0 || (code >= 0xE000 && code <= 0xF8FF)) return Skip(0);

  // A character key: `code` is its unshifted character, `base` the key of
  // the US layout in the same place.
  const std::uint32_t layoutKey = base != 0 ? base : code;
  const std::uint8_t scanCode =
      layoutKey < 128 ? UsKeyOf(static_cast<std::uint8_t>(layoutKey)).scanCode : 0;
  std::uint8_t character = 0;
  bool inCodePage = true;
  if (text != 0) {
    inCodePage = UnicodeToCp852(text, character);
  } else if (state & (kLeftCtrlPressed | kRightCtrlPressed)) {
    character = ControlByteOf(code);
  } else {
    const std::uint32_t typed = (state & kShiftPressed) && shifted != 0 ? shifted : code;
    inCodePage = UnicodeToCp852(typed, character);
  }
  if (!inCodePage) return Skip(0);
  return KeyEvent(scanCode, character, state, 0, down);
}

std::uint32_t KeyDecoder::ControlKeyState(std::uint32_t modifiers) const {
  if (modifiers == 0) return 0;
  const std::uint32_t bits = modifiers - 1;
  std::uint32_t state = 0;
  if (bits & 1) state |= kShiftPressed;
  if (bits & 2) state |= rightAltHeld_ && !leftAltHeld_ ? kRightAltPressed : kLeftAltPressed;
  if (bits & 4) state |= rightCtrlHeld_ && !leftCtrlHeld_ ? kRightCtrlPressed : kLeftCtrlPressed;
  if (bits & 64) state |= kCapsLockOn;
  if (bits & 128) state |= kNumLockOn;
  return state;
}

void KeyDecoder::TrackModifierKey(std::uint32_t code, bool down) {
  switch (code) {
    case kKittyLeftAlt:
      leftAltHeld_ = down;
      break;
    case kKittyRightAlt:
    case kKittyLevel3Shift:
      rightAltHeld_ = down;
      break;
    case kKittyLeftControl:
      leftCtrlHeld_ = down;
      break;
    case kKittyRightControl:
      rightCtrlHeld_ = down;
      break;
    default:
      break;
  }
}

}  // namespace platform::terminal
