// Turns the bytes a terminal sends into key events of the platform console:
// legacy key sequences with their modifier parameters, Alt as an ESC prefix,
// control bytes, UTF-8 characters (as CP852 bytes), the kitty keyboard
// protocol with releases and lone modifier keys, and the terminal's replies
// to our queries, which are told apart from keys here too.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/platform/console.h"

namespace platform::terminal {

struct DecodedInput {
  enum class Kind {
    NeedMore,             // a proper prefix: wait for more bytes (or for the timeout)
    Nothing,              // bytes taken without a key: unknown sequences, broken UTF-8,
                          // characters CP852 lacks
    Key,                  // `event` holds the key
    KeyboardFlags,        // CSI ? flags u: the terminal speaks the kitty protocol
    PrimaryAttributes,    // CSI ? ... c
    SecondaryAttributes,  // CSI > type ; ... c; `value` is the terminal type
    CursorPosition,       // CSI row ; col R, while a report is due
  };
  Kind kind = Kind::Nothing;
  std::size_t length = 0;  // bytes taken
  InputEvent event{};
  std::uint32_t number = 0;  // the keyboard flags, or the terminal type
  std::uint32_t row = 0;     // a cursor position
  std::uint32_t column = 0;
};

class KeyDecoder {
 public:
  // Decodes the input at the start of `bytes`. With `complete`, no more bytes
  // are coming for now (the wait for the rest of a sequence ran out): a lone
  // ESC is then the Esc key, and ESC [ or ESC O is Alt with [ or O.
  DecodedInput Decode(const std::uint8_t* bytes, std::size_t size, bool complete);

  // A cursor position report is due (we sent CSI 6 n) until `deadlineMs`:
  // until it has come or its time is up, a CSI row ; col R is that report
  // and not a modified F3 (CSI 1 ; 2 R is Shift+F3 on a legacy terminal).
  void ExpectCursorReport(std::int64_t deadlineMs) { cursorReportDeadlineMs_ = deadlineMs; }
  bool CursorReportDue() const { return cursorReportDeadlineMs_ >= 0; }
  std::int64_t CursorReportDeadlineMs() const { return cursorReportDeadlineMs_; }
  // The clock has reached `nowMs`: a report due until before then is not
  // awaited any more.
  void PassTime(std::int64_t nowMs) {
    if (CursorReportDue() && nowMs >= cursorReportDeadlineMs_) cursorReportDeadlineMs_ = -1;
  }

 private:
  struct Sequence;

  DecodedInput DecodeEscape(const std::uint8_t* bytes, std::size_t size, bool complete);
  DecodedInput DecodeAltKey(const std::uint8_t* bytes, std::size_t size, bool complete);
  DecodedInput DecodeCsi(const std::uint8_t* bytes, std::size_t size, bool complete);
  DecodedInput DecodeSs3(const std::uint8_t* bytes, std::size_t size, bool complete);
  DecodedInput DecodeSequence(const Sequence& sequence);
  DecodedInput DecodeKittyKey(std::uint32_t code, std::uint32_t shifted, std::uint32_t base,
                              std::uint32_t modifiers, std::uint32_t eventType,
                              std::uint32_t text);
  DecodedInput DecodeLegacyForm(const char* form, std::uint32_t modifiers,
                                std::uint32_t eventType, std::uint32_t extraState);
  std::uint32_t ControlKeyState(std::uint32_t modifiers) const;
  void TrackModifierKey(std::uint32_t code, bool down);

  std::int64_t cursorReportDeadlineMs_ = -1;  // -1: none due
  // Which Alt and Ctrl keys the kitty protocol last reported held, so that
  // the modifier bits name the right side.
  bool leftAltHeld_ = false;
  bool rightAltHeld_ = false;
  bool leftCtrlHeld_ = false;
  bool rightCtrlHeld_ = false;
};

}  // namespace platform::terminal
