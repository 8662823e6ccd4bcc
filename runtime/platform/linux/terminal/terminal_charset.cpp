#include "runtime/platform/linux/terminal/terminal_charset.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <strings.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform::terminal {

namespace {

constexpr char32_t kNoCharacter = 0xFFFFFFFF;
constexpr char kStandIn = '?';

// What each cell byte shows, in UTF-8, built at compile time.
constexpr std::array<Utf8Bytes, 256> MakeUtf8Glyphs() {
  std::array<Utf8Bytes, 256> glyphs{};
  for (int byte = 0; byte < 256; ++byte) {
    glyphs[byte] = EncodeUtf8(CellGlyph(static_cast<std::uint8_t>(byte)));
  }
  return glyphs;
}
constexpr std::array<Utf8Bytes, 256> kUtf8Glyphs = MakeUtf8Glyphs();

// Set once at start-up, before any text passes.
bool eightBit = false;
std::array<char32_t, 256> characterOfByte;  // the set's byte → Unicode
std::array<Utf8Bytes, 256> glyphInSet;      // a CP852 cell byte → the set's byte

// The names glibc gives UTF-8 and ASCII (the C and POSIX locales).
bool KeepsUtf8(const char* codeset) {
  static constexpr const char* kNames[] = {"UTF-8", "ANSI_X3.4-1968", "ASCII", "US-ASCII"};
  for (const char* name : kNames) {
    if (strcasecmp(codeset, name) == 0) return true;
  }
  return codeset[0] == '\0';
}

// The character of each byte of `codeset`, through iconv; false where the
// set is unknown, has characters of more than one byte or is no ASCII
// superset.
bool ReadEightBitSet(const char* codeset) {
  const iconv_t converter = iconv_open("UTF-32LE", codeset);
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  bool oneByteEach = true;
  for (int byte = 0; byte < 256 && oneByteEach; ++byte) {
    char in = static_cast<char>(byte);
    unsigned char out[4] = {};
    char* inPointer = &in;
    char* outPointer = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);  // the initial state
    if (iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) == static_cast<std::size_t>(-1)) {
      oneByteEach = errno == EILSEQ;  // EINVAL: the start of a longer character
      characterOfByte[byte] = kNoCharacter;
      continue;
    }
    const char32_t character = out[0] | (out[1] << 8) | (out[2] << 16) | (char32_t{out[3]} << 24);
    characterOfByte[byte] = outLeft == 0 ? character : kNoCharacter;
    if (byte >= 0x20 && byte < 0x7F && character != static_cast<char32_t>(byte)) oneByteEach = false;
  }
  iconv_close(converter);
  return oneByteEach;
}

void MakeGlyphsInSet() {
  for (int cell = 0; cell < 256; ++cell) {
    const char32_t wanted = CellGlyph(static_cast<std::uint8_t>(cell));
    Utf8Bytes glyph{1, {kStandIn, 0, 0}};
    for (int byte = 0; byte < 256; ++byte) {
      if (characterOfByte[byte] == wanted) {
        glyph.bytes[0] = static_cast<char>(byte);
        break;
      }
    }
    glyphInSet[cell] = glyph;
  }
}

// The name of the locale that sets the character type, as setlocale would
// take it from the environment.
const char* CharacterLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* name = getenv(variable);
    if (name != nullptr && name[0] != '\0') return name;
  }
  return "";
}

// A locale name is ASCII: its letters are lowered without the C library's
// tables, which the start would otherwise fault in for this alone.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the locale's name alone says UTF-8 or ASCII (C, POSIX, or a
// ".UTF-8" / ".utf8" code set): then nothing needs loading at start-up.
bool NameKeepsUtf8(const char* name) {
  if (name[0] == '\0' || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0) {
    return true;
  }
  const char* dot = std::strchr(name, '.');
  if (dot == nullptr) return false;
  // The code set up to a modifier (@...), dashes left out, is "utf8" in any case.
  const char* p = dot + 1;
  for (const char* want = "utf8"; *want != '\0'; ++p) {
    if (*p == '-') continue;
    if (AsciiLower(*p) != *want++) return false;
  }
  while (*p == '-') ++p;
  return *p == '\0' || *p == '@';
}

}  // namespace

void ChooseTerminalCharset() {
  if (NameKeepsUtf8(CharacterLocaleName())) return;
  const locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return;  // not installed: the C locale's ASCII
  char codeset[128] = {};  // glibc's names are a few bytes long
  std::strncpy(codeset, nl_langinfo_l(CODESET, locale), sizeof codeset - 1);
  freelocale(locale);
  if (KeepsUtf8(codeset) || !ReadEightBitSet(codeset)) return;
  MakeGlyphsInSet();
  eightBit = true;
}

const Utf8Bytes& TerminalGlyphOf(std::uint8_t byte) {
  return eightBit ? glyphInSet[byte] : kUtf8Glyphs[byte];
}

Utf8 DecodeTerminalText(const std::uint8_t* bytes, std::size_t size) {
  if (!eightBit) return DecodeUtf8(bytes, size);
  const char32_t character = characterOfByte[bytes[0]];
  if (character == kNoCharacter) return {Utf8::Status::Invalid, 1, 0};
  return {Utf8::Status::Complete, 1, character};
}

}  // namespace platform::terminal
