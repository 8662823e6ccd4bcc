#include "runtime/number.h"

namespace rt {

namespace {

constexpr std::uint32_t kDecimalLimit = 2147483647u;
constexpr std::uint32_t kNegativeDecimalLimit = 2147483648u;
constexpr std::uint32_t kUnsignedLimit = 4294967295u;

// A token being taken apart from the left.
struct Cursor {
  std::string_view token;
  std::size_t at = 0;

  bool More() const { return at < token.size(); }
  char Current() const { return token[at]; }
  bool CurrentIs(char c) const { return More() && token[at] == c; }
  bool NextIs(char c) const { return at + 1 < token.size() && token[at + 1] == c; }
};

// Takes a minus or a plus; true for a minus.
bool TakeSign(Cursor& cursor) {
  if (cursor.CurrentIs('-')) {
    ++cursor.at;
    return true;
  }
  if (cursor.CurrentIs('+')) ++cursor.at;
  return false;
}

// Takes a base prefix and returns the base it stands for (10 without one).
std::uint32_t TakeBase(Cursor& cursor) {
  if (!cursor.More()) return 10;
  switch (cursor.Current()) {
    case '$':
    case 'x':
    case 'X':
      ++cursor.at;
      return 16;
    case '%':
      ++cursor.at;
      return 2;
    case '&':
      ++cursor.at;
      return 8;
    case '0':
      if (cursor.NextIs('x') || cursor.NextIs('X')) {
        cursor.at += 2;
        return 16;
      }
      return 10;
    default:
      return 10;
  }
}

// Leading zeros, but never the token's last byte.
void SkipZeros(Cursor& cursor) {
  while (cursor.at + 1 < cursor.token.size() && cursor.Current() == '0') ++cursor.at;
}

// The value of a digit byte, or 36 for a byte that is no digit at all.
std::uint32_t DigitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<std::uint32_t>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<std::uint32_t>(c - 'a' + 10);
  return 36;
}

std::uint32_t LimitFor(std::uint32_t base, bool negative) {
  if (base != 10) return kUnsignedLimit;
  return negative ? kNegativeDecimalLimit : kDecimalLimit;
}

// Accumulates the remaining digits, most significant first; false when a byte
// is not a digit of the base or the number would pass `limit`.
bool AccumulateDigits(Cursor& cursor, std::uint32_t base, std::uint32_t limit,
                      std::uint32_t& number) {
  std::uint64_t sum = 0;
  for (; cursor.More(); ++cursor.at) {
    const std::uint32_t digit = DigitValue(cursor.Current());
    if (digit >= base) return false;
    sum = sum * base + digit;
    if (sum > limit) return false;
  }
  number = static_cast<std::uint32_t>(sum);
  return true;
}

}  // namespace

bool ConvertNumber(std::string_view token, std::int32_t& value) {
  value = 0;
  Cursor cursor{token};
  const bool negative = TakeSign(cursor);
  const std::uint32_t base = TakeBase(cursor);
  SkipZeros(cursor);
  if (!cursor.More()) return false;
  std::uint32_t number = 0;
  if (!AccumulateDigits(cursor, base, LimitFor(base, negative), number)) return false;
  // Two's complement: in bases other than 10 the 32 bits are taken as they are.
  value = static_cast<std::int32_t>(negative ? 0u - number : number);
  return true;
}

}  // namespace rt
