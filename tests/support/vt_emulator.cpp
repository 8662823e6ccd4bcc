/*
 * Turns a byte stream into a grid of cells, as a terminal would. Feed cuts the stream into
 * characters, control bytes and escape sequences; Put stores characters at the cursor, and Control
 * applies sequences to the cursor, colours, margins and cells. A sequence or character cut off at
 * the end of the input waits in partial_ for the next Feed, so output may arrive in pieces of any
 * size. Filling the last column only sets pendingWrap_: the wrap comes with the next character,
 * unless a carriage return, line feed, backspace or cursor move clears it first.
 */
#include "tests/support/vt_emulator.h"

#include <algorithm>

namespace test_support {

VtEmulator::VtEmulator(int cols, int rows, bool crlf, bool backgroundColourErase)
    : cols_(cols), rows_(rows), crlf_(crlf), backgroundColourErase_(backgroundColourErase),
      cells_(static_cast<std::size_t>(cols * rows)), bottom_(rows) {}

void VtEmulator::Fill(char32_t glyph) {
  for (Cell& cell : cells_) cell = Cell{glyph, -1, -1};
}

std::string VtEmulator::RowText(int row) const {
  std::string text;
  for (int col = 1; col <= cols_; ++col) {
    const char32_t c = At(col, row).glyph;
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else if (c < 0x800) {
      text += static_cast<char>(0xC0 | (c >> 6));
      text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      text += static_cast<char>(0xE0 | (c >> 12));
      text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return text;
}

void VtEmulator::Feed(std::string_view input) {
  std::string bytes = partial_ + std::string(input);
  partial_.clear();
  std::size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char byte = static_cast<unsigned char>(bytes[i]);
    if (byte == 0x1B) {
      if (i + 1 >= bytes.size()) {
        partial_ = bytes.substr(i);
        return;
      }
      if (bytes[i + 1] != '[') {
        unknown_.push_back(bytes.substr(i, 2));
        i += 2;
        continue;
      }
      std::size_t j = i + 2;
      char marker = 0;
      // A private marker, one of < = > ?, stands before the numbers; Control notes such a sequence
      // as unknown and changes nothing else.
      if (j < bytes.size() && bytes[j] >= 0x3C && bytes[j] <= 0x3F) marker = bytes[j++];
      // Starts with one zero, so params is never empty: "[m" gives {0}, and "[;5H" gives {0, 5},
      // which is row 1, column 5.
      std::vector<int> params{0};
      while (j < bytes.size() && ((bytes[j] >= '0' && bytes[j] <= '9') || bytes[j] == ';')) {
        if (bytes[j] == ';') {
          params.push_back(0);
        } else {
          params.back() = params.back() * 10 + (bytes[j] - '0');
        }
        ++j;
      }
      if (j >= bytes.size()) {
        // No final byte yet: the whole sequence is kept from its ESC on and parsed again with the
        // next input.
        partial_ = bytes.substr(i);
        return;
      }
      Control(bytes[j], params, marker, std::string_view(bytes).substr(i, j + 1 - i));
      i = j + 1;
    } else if (byte == '\r') {
      col_ = 1;
      pendingWrap_ = false;
      ++i;
    } else if (byte == '\n') {
      LineFeed();
      ++i;
    } else if (byte == '\b') {
      if (col_ > 1) --col_;
      pendingWrap_ = false;
      ++i;
    } else if (byte < 0x20 || byte == 0x7F) {
      unknown_.push_back(std::string(1, static_cast<char>(byte)));
      ++i;
    } else {
      std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
      if (i + length > bytes.size()) {
        partial_ = bytes.substr(i);
        return;
      }
      // The mask strips the length bits of the lead byte. For E2 82 AC the length is 3, E2 & 0F
      // gives 2, and the two following bytes make it 82 and then 20AC.
      char32_t glyph = length == 1 ? byte : byte & (0x7F >> length);
      for (std::size_t k = 1; k < length; ++k) {
        glyph = (glyph << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
      }
      Put(glyph);
      i += length;
    }
  }
}

void VtEmulator::Put(char32_t glyph) {
  // The wrap left over from the last column happens here, so a row filled exactly to its end
  // doesn't scroll the screen by itself.
  if (pendingWrap_) {
    col_ = 1;
    pendingWrap_ = false;
    LineFeed();
    col_ = 1;
  }
  cells_[Index(col_, row_)] = Cell{glyph, foreground_, background_};
  if (col_ == cols_) {
    pendingWrap_ = true;
  } else {
    ++col_;
  }
}

void VtEmulator::LineFeed() {
  pendingWrap_ = false;
  if (crlf_) col_ = 1;
  // Only the bottom margin scrolls. With margins 1 to 24 on 25 rows, a line feed in row 24 scrolls
  // and leaves row 25 alone, while one in row 25 does nothing to the row.
  if (row_ == bottom_) {
    ScrollRegionUp();
  } else if (row_ < rows_) {
    ++row_;
  }
}

void VtEmulator::ScrollRegionUp() {
  // A row leaves the screen only when the region starts at row 1; under a lower top margin it is
  // not counted.
  if (top_ == 1) ++scrolledOff_;
  // Goes from the top down, so that each row is copied before it is overwritten.
  for (int row = top_; row < bottom_; ++row) {
    for (int col = 1; col <= cols_; ++col) cells_[Index(col, row)] = At(col, row + 1);
  }
  for (int col = 1; col <= cols_; ++col) Erase(col, bottom_);
}

void VtEmulator::Erase(int col, int row) {
  cells_[Index(col, row)] = Cell{U' ', -1, backgroundColourErase_ ? background_ : -1};
}

void VtEmulator::Control(char final, const std::vector<int>& params, char marker,
                         std::string_view whole) {
  // A parameter that is absent or 0 takes the fallback, as in "[C", which moves by one column.
  auto param = [&](std::size_t index, int fallback) {
    return index < params.size() && params[index] != 0 ? params[index] : fallback;
  };
  if (marker != 0) {
    unknown_.emplace_back(whole);
    return;
  }
  pendingWrap_ = false;
  switch (final) {
    case 'H':
      row_ = std::clamp(param(0, 1), 1, rows_);
      col_ = std::clamp(param(1, 1), 1, cols_);
      break;
    case 'C':
      col_ = std::min(cols_, col_ + param(0, 1));
      break;
    case 'D':
      col_ = std::max(1, col_ - param(0, 1));
      break;
    case 'K':
      if (params[0] != 0) unknown_.emplace_back(whole);
      for (int col = col_; col <= cols_; ++col) Erase(col, row_);
      break;
    case 'J':  // ED 2 only: the whole screen; the cursor stays
      if (params[0] != 2) unknown_.emplace_back(whole);
      for (int row = 1; row <= rows_; ++row) {
        for (int col = 1; col <= cols_; ++col) Erase(col, row);
      }
      break;
    case 'X':
      for (int col = col_; col < col_ + param(0, 1) && col <= cols_; ++col) Erase(col, row_);
      break;
    case 'r':
      // Setting the margins also sends the cursor home; without parameters the region is the whole
      // screen again.
      top_ = param(0, 1);
      bottom_ = param(1, rows_);
      row_ = col_ = 1;
      break;
    case 'm':
      // Codes apply from left to right, so "0;31" resets both colours and then sets the
      // foreground.
      for (int code : params) {
        if (code == 0) {
          foreground_ = background_ = -1;
        } else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97)) {
          foreground_ = code;
        } else if ((code >= 40 && code <= 47) || (code >= 100 && code <= 107)) {
          background_ = code;
        } else {
          unknown_.emplace_back(whole);
        }
      }
      break;
    default:
      unknown_.emplace_back(whole);
      break;
  }
}

}  // namespace test_support
