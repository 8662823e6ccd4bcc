// The key decoder as a table: bytes a terminal sends in, key events (and
// replies) out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/platform/cp852.h"
#include "runtime/platform/linux/terminal/key_decoder.h"
#include "tests/support/key_event_text.h"

namespace {

using platform::InputEvent;
using platform::terminal::DecodedInput;
using platform::terminal::KeyDecoder;

using test_support::KeyEventText;

// Decodes all of `bytes`; with `complete`, the wait for more has run out at the end.
std::vector<std::string> DecodeAll(KeyDecoder& decoder, const std::string& bytes,
                                   bool complete = true) {
  // Each turn hands the decoder the whole rest of the bytes and takes one result back; its length
  // says how far to move on. The results become short texts, so that a table row can list keys and
  // replies in the order they were decoded.
  std::vector<std::string> out;
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::size_t offset = 0;
  while (offset < bytes.size()) {
    const DecodedInput input = decoder.Decode(data + offset, bytes.size() - offset, complete);
    switch (input.kind) {
      // The loop ends here because the same bytes would only give the same answer. The text stays
      // in the list, so a row decoded with `complete` set fails if the decoder still waits at the
      // end.
      case DecodedInput::Kind::NeedMore:
        out.push_back("need more");
        return out;
      case DecodedInput::Kind::Key:
        // The text is the scan code and the character in hex, then the modifiers: "1E 41 Shift" is
        // the A key with character 41. A release starts with "up".
        out.push_back(KeyEventText(input.event));
        break;
      case DecodedInput::Kind::KeyboardFlags:
        out.push_back("flags " + std::to_string(input.number));
        break;
      case DecodedInput::Kind::PrimaryAttributes:
        out.push_back("DA1");
        break;
      case DecodedInput::Kind::SecondaryAttributes:
        out.push_back("DA2 " + std::to_string(input.number));
        break;
      case DecodedInput::Kind::CursorPosition:
        out.push_back("cursor " + std::to_string(input.row) + "," +
                      std::to_string(input.column));
        break;
      // Bytes taken without a result leave no trace in the list, so an empty expectation means
      // that they were swallowed.
      case DecodedInput::Kind::Nothing:
        break;
    }
    // A result of length 0 would leave `offset` where it is and the loop would never end, so at
    // least one byte is passed over.
    offset += input.length > 0 ? input.length : 1;
  }
  return out;
}

struct KeyCase {
  const char* what;
  // A std::string and not a char pointer, because a case may hold a NUL byte, as the one for
  // Ctrl+2 does.
  std::string bytes;
  std::vector<std::string> keys;
};

void ExpectDecodes(const std::vector<KeyCase>& cases) {
  for (const KeyCase& c : cases) {
    // A new decoder for each case, so that a held Alt or an expected report cannot reach the next
    // row.
    KeyDecoder decoder;
    EXPECT_EQ(DecodeAll(decoder, c.bytes), c.keys) << c.what;
  }
}

// Different bytes for one key must give one event. Enh tells the separate navigation keys from the
// keypad: Ins is "52 00 Enh", keypad 0 is "52 30".
TEST(TerminalKeys, LegacySequencesOfTheTerminalFamilies) {
  ExpectDecodes({
      {"Up", "\x1b[A", {"48 00 Enh"}},
      {"Up, application mode", "\x1bOA", {"48 00 Enh"}},
      {"Down Right Left", "\x1b[B\x1b[C\x1b[D", {"50 00 Enh", "4D 00 Enh", "4B 00 Enh"}},
      {"Home xterm", "\x1b[H", {"47 00 Enh"}},
      {"Home tmux, Linux", "\x1b[1~", {"47 00 Enh"}},
      {"Home rxvt", "\x1b[7~", {"47 00 Enh"}},
      {"End xterm, tmux, rxvt", "\x1b[F\x1b[4~\x1b[8~", {"4F 00 Enh", "4F 00 Enh", "4F 00 Enh"}},
      {"Ins Del PgUp PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
       {"52 00 Enh", "53 00 Enh", "49 00 Enh", "51 00 Enh"}},
      {"F1 xterm, rxvt, Linux", "\x1bOP\x1b[11~\x1b[[A", {"3B 00", "3B 00", "3B 00"}},
      {"F4 F5 F10 F11 F12", "\x1bOS\x1b[15~\x1b[21~\x1b[23~\x1b[24~",
       {"3E 00", "3F 00", "44 00", "57 00", "58 00"}},
      {"Linux F5", "\x1b[[E", {"3F 00"}},
      {"Shift-Tab", "\x1b[Z", {"0F 09 Shift"}},
      {"keypad Enter, slash, star, 0, dot (application mode)", "\x1bOM\x1bOo\x1bOj\x1bOp\x1bOn",
       {"1C 0D Enh", "35 2F Enh", "37 2A", "52 30", "53 2E"}},
      {"keypad 5, xterm and Linux", "\x1b[E\x1b[G", {"4C 00", "4C 00"}},
  });
}

// The modifier parameter is 1 plus a sum of bits: Shift 1, Alt 2, Ctrl 4. So 5 is Ctrl and 8 is
// all three. rxvt changes the final byte instead: ^ for Ctrl, $ for Shift, @ for both.
TEST(TerminalKeys, ModifierParametersAndRxvtSuffixes) {
  ExpectDecodes({
      {"Ctrl+Up", "\x1b[1;5A", {"48 00 LCtrl Enh"}},
      {"Alt+Left", "\x1b[1;3D", {"4B 00 LAlt Enh"}},
      {"Shift+Home", "\x1b[1;2H", {"47 00 Shift Enh"}},
      {"Ctrl+Shift+Alt+End", "\x1b[1;8F", {"4F 00 Shift LAlt LCtrl Enh"}},
      {"Shift+F1", "\x1b[1;2P", {"3B 00 Shift"}},
      {"Ctrl+F12", "\x1b[24;5~", {"58 00 LCtrl"}},
      {"Alt+Ins", "\x1b[2;3~", {"52 00 LAlt Enh"}},
      {"old xterm Shift+F1", "\x1bO2P", {"3B 00 Shift"}},
      {"rxvt Shift+Up", "\x1b[a", {"48 00 Shift Enh"}},
      {"rxvt Ctrl+Left", "\x1bOd", {"4B 00 LCtrl Enh"}},
      {"rxvt Ctrl+PgUp, Shift+Ins, Ctrl+Shift+Del", "\x1b[5^\x1b[2$\x1b[3@",
       {"49 00 LCtrl Enh", "52 00 Shift Enh", "53 00 Shift LCtrl Enh"}},
      {"xterm modifyOtherKeys Ctrl+Tab", "\x1b[27;5;9~", {"0F 09 LCtrl"}},
  });
}

TEST(TerminalKeys, ControlBytesCharactersAndAltPrefix) {
  ExpectDecodes({
      {"Backspace as DEL and as BS", "\x7f\x08", {"0E 08", "0E 08"}},
      {"Enter, Tab", "\r\t", {"1C 0D", "0F 09"}},
      {"Ctrl+A, Ctrl+S, Ctrl+Z", "\x01\x13\x1a", {"1E 01 LCtrl", "1F 13 LCtrl", "2C 1A LCtrl"}},
      {"NUL: Ctrl+2, as a PC keyboard sends it", std::string(1, '\0'), {"03 00 LCtrl"}},
      {"Ctrl+backslash", "\x1c", {"2B 1C LCtrl"}},
      {"letters and shifted punctuation", "aA!5", {"1E 61", "1E 41 Shift", "02 21 Shift", "06 35"}},
      {"Alt+x", "\x1bx", {"2D 78 LAlt"}},
      {"Alt+Backspace", "\x1b\x7f", {"0E 08 LAlt"}},
      {"Alt+Esc", "\x1b\x1b", {"01 1B LAlt"}},
      {"rxvt Alt+Up", "\x1b\x1b[A", {"48 00 LAlt Enh"}},
      {"Alt+é", "\x1b\xc3\xa9", {"00 82 LAlt"}},
      {"lone Esc once the wait ran out", "\x1b", {"01 1B"}},
      {"ESC [ cut off is Alt+[", "\x1b[", {"1A 5B LAlt"}},
      {"ESC O cut off is Alt+O", "\x1bO", {"18 4F Shift LAlt"}},
  });
}

// Characters beyond ASCII carry scan code 00. One without a CP852 byte gives no event and must not
// disturb its neighbours: the keys a and b around the euro sign and the emoji both arrive.
TEST(TerminalKeys, Utf8BecomesCp852AndWhatItLacksIsDropped) {
  ExpectDecodes({
      {"á é í ő ű", "\xc3\xa1\xc3\xa9\xc3\xad\xc5\x91\xc5\xb1",
       {"00 A0", "00 82", "00 A1", "00 8B", "00 FB"}},
      {"box drawing", "\xe2\x94\x80", {"00 C4"}},
      {"euro sign and emoji: no CP852 byte", "a\xe2\x82\xac\xf0\x9f\x98\x80" "b", {"1E 61", "30 62"}},
      {"overlong slash, surrogate, stray bytes", "\xc0\xaf\xed\xa0\x80\xff\x80z", {"2C 7A"}},
      {"a character cut off at the end", "\xc3", {}},
  });
  // Every byte of the upper half, typed as its character, comes back as itself.
  for (int byte = 0x80; byte < 0x100; ++byte) {
    const char32_t c = platform::Cp852ToUnicode(static_cast<std::uint8_t>(byte));
    std::string utf8;
    // Two bytes are enough below 0x800: é, U+00E9, becomes C3 A9. The box line U+2500 needs three:
    // E2 94 80.
    if (c < 0x800) {
      utf8 = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    } else {
      utf8 = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
              static_cast<char>(0x80 | (c & 0x3F))};
    }
    KeyDecoder decoder;
    char expected[8];
    std::snprintf(expected, sizeof expected, "00 %02X", byte);
    EXPECT_EQ(DecodeAll(decoder, utf8), std::vector<std::string>{expected}) << byte;
  }
}

TEST(TerminalKeys, PrefixesWaitAndBrokenSequencesAreSkipped) {
  KeyDecoder decoder;
  // One decoder serves all the prefixes, so a wait must leave nothing behind in it that would
  // change how the next one is read.
  for (const char* prefix : {"\x1b", "\x1b[", "\x1b[1;5", "\x1bO", "\x1b\x1b", "\xe2\x94"}) {
    EXPECT_EQ(DecodeAll(decoder, prefix, false), std::vector<std::string>{"need more"}) << prefix;
  }
  // Here the wait has run out, so parameters without a final byte are dropped whole. A control
  // byte breaks off the sequence and still counts as a key itself.
  ExpectDecodes({
      {"cut-off parameters", "\x1b[1;5", {}},
      {"unknown sequences, then a key", "\x1b[99~\x1b[2A\x1b[?1049h\x1bOz" "a", {"1E 61"}},
      {"a control byte inside a sequence", "\x1b[1\x01", {"1E 01 LCtrl"}},
      {"an endless sequence", "\x1b[" + std::string(80, '1'), {}},
  });
}

// The second parameter holds the modifiers and, after a colon, the kind of event: 2 is a repeat,
// shown as another press, and 3 a release. Caps Lock adds 64 and Num Lock 128, so 129 is Num Lock
// alone.
TEST(TerminalKeys, KittyProtocol) {
  ExpectDecodes({
      {"a with its text", "\x1b[97;;97u", {"1E 61"}},
      {"Shift+a: shifted key and text", "\x1b[97:65;2;65u", {"1E 41 Shift"}},
      {"release of a", "\x1b[97;1:3u", {"up 1E 61"}},
      {"repeat of a", "\x1b[97;1:2;97u", {"1E 61"}},
      {"Ctrl+c", "\x1b[99;5u", {"2E 03 LCtrl"}},
      {"Ctrl with 6 and minus: the bytes 30 and 31; Ctrl+2: none", "\x1b[54;5u\x1b[45;5u\x1b[50;5u",
       {"07 1E LCtrl", "0C 1F LCtrl", "03 00 LCtrl"}},
      {"Alt+x", "\x1b[120;3u", {"2D 78 LAlt"}},
      {"Esc, Enter, Tab, Backspace", "\x1b[27u\x1b[13u\x1b[9u\x1b[127u",
       {"01 1B", "1C 0D", "0F 09", "0E 08"}},
      {"Shift+Tab", "\x1b[9;2u", {"0F 09 Shift"}},
      {"F3 and a released Up", "\x1b[13~\x1b[1;1:3A", {"3D 00", "up 48 00 Enh"}},
      {"Ctrl+Home repeat", "\x1b[1;5:2H", {"47 00 LCtrl Enh"}},
      {"lone Shift pressed and released", "\x1b[57441;2u\x1b[57441;1:3u", {"2A 00 Shift", "up 2A 00"}},
      {"Caps Lock, Num Lock, Scroll Lock", "\x1b[57358;65u\x1b[57360;129u\x1b[57359u",
       {"3A 00 Caps", "45 00 Num", "46 00"}},
      {"right Ctrl", "\x1b[57448;5u", {"1D 00 RCtrl Enh"}},
      {"keypad digits with Num Lock give their text", "\x1b[57399;129;48u\x1b[57408;129;57u",
       {"52 30 Num", "49 39 Num"}},
      {"keypad navigation, Enter, slash", "\x1b[57423u\x1b[57414u\x1b[57410;;47u",
       {"47 00", "1C 0D Enh", "35 2F Enh"}},
      {"é typed", "\x1b[233;;233u", {"00 82"}},
      {"a character CP852 lacks", "\x1b[8364;;8364u", {}},
      {"F13 and media keys: no PC key", "\x1b[57376u\x1b[57428u", {}},
      {"the US-layout key of another layout", "\x1b[1089::99;5u", {"2E 00 LCtrl"}},
  });
}

// The modifier value 131 is 1 + 2 (Alt) + 128 (Num Lock), the same for either Alt key. The side
// has to come from the Alt press seen before. The release of left Alt carries 129, without the Alt
// bit, so its event no longer shows LAlt.
TEST(TerminalKeys, KittyAltNumberEntry) {
  // Left Alt held, keypad 6 and 5, Alt released: the Alt bit names the side.
  ExpectDecodes({
      {"left Alt", "\x1b[57443;3u\x1b[57405;131;54u\x1b[57405;131:3;54u\x1b[57404;131;53u"
                   "\x1b[57443;129:3u",
       {"38 00 LAlt", "4D 36 LAlt Num", "up 4D 36 LAlt Num", "4C 35 LAlt Num", "up 38 00 Num"}},
      {"right Alt", "\x1b[57449;3u\x1b[57401;3u\x1b[57449;1:3u",
       {"38 00 RAlt Enh", "50 00 RAlt", "up 38 00 Enh"}},
  });
}

// CSI 1;2R can be Shift+F3 or the cursor at row 1, column 2. Only an expected report makes it a
// position, and the new decoders of the table expect none.
TEST(TerminalKeys, RepliesToOurQueries) {
  ExpectDecodes({
      {"kitty flags, then DA1", "\x1b[?31u\x1b[?62;22c", {"flags 31", "DA1"}},
      {"DA2 of GNU screen", "\x1b[>83;40003;0c", {"DA2 83"}},
      {"no report due: CSI 1;2R is Shift+F3", "\x1b[1;2R", {"3D 00 Shift"}},
      {"no report due: a position is dropped", "\x1b[12;40R", {}},
  });
  KeyDecoder decoder;
  decoder.ExpectCursorReport(1000);
  // With 999 of 1000 gone the report is still due. The first of two equal sequences uses it up, so
  // the second is the key.
  decoder.PassTime(999);
  EXPECT_EQ(DecodeAll(decoder, "\x1b[1;2R\x1b[1;2R"),
            (std::vector<std::string>{"cursor 1,2", "3D 00 Shift"}));
  // A report whose time ran out is not taken later: that is the key.
  decoder.ExpectCursorReport(1000);
  // The limit itself counts as run out: at exactly 1000 no report is due any more.
  decoder.PassTime(1000);
  EXPECT_EQ(DecodeAll(decoder, "\x1b[1;2R"), (std::vector<std::string>{"3D 00 Shift"}));
  // A reply right after a lone ESC stays a reply: the ESC is the Esc key.
  EXPECT_EQ(DecodeAll(decoder, "\x1b\x1b[?62;22c"), (std::vector<std::string>{"01 1B", "DA1"}));
}

}  // namespace
