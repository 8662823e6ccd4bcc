// The line input of the console input channel: one line typed with echo,
// edited in place (typing overwrites, never inserts), handed over with 13 10.
#include "runtime/console.h"
#include "runtime/console_layer.h"
#include "runtime/platform/scan_codes.h"

namespace rt::console_layer {

namespace {

namespace scan = platform::scan;

// Two bytes of the 256-byte buffer stay free for the line end.
constexpr int kMaxTyped = kTextBufferSize - 2;

struct LineEdit {
  std::uint8_t* line;
  int p = 0;  // edit position
  int n = 0;  // length
  bool done = false;
};

void Echo(std::uint8_t b) { BlockWrite(&b, 1); }

void EchoRange(const std::uint8_t* bytes, int count) {
  if (count > 0) BlockWrite(bytes, static_cast<std::size_t>(count));
}

void Type(LineEdit& e, std::uint8_t c) {
  if (e.p >= kMaxTyped) return;
  e.line[e.p++] = c;
  Echo(c);
}

void Delete(LineEdit& e) {
  if (e.p == 0 || e.p != e.n) return;
  constexpr std::uint8_t kRubOut[] = {8, ' ', 8};
  BlockWrite(kRubOut, sizeof kRubOut);
  --e.p;
  --e.n;
}

void Erase(LineEdit& e) {
  EchoRange(e.line + e.p, e.n - e.p);
  e.p = e.n;
  while (e.n > 0) Delete(e);
}

void Finish(LineEdit& e) {
  constexpr std::uint8_t kLineEnd[] = {13, 10};
  BlockWrite(kLineEnd, sizeof kLineEnd);
  e.line[e.n] = 13;
  e.line[e.n + 1] = 10;
  e.n += 2;
  e.done = true;
}

void MoveLeft(LineEdit& e) {
  if (e.p == 0) return;
  --e.p;
  Echo(8);
}

void MoveRight(LineEdit& e) {
  if (e.p >= e.n) return;
  Echo(e.line[e.p++]);
}

void ActOnExtended(LineEdit& e, std::uint8_t code) {
  switch (code) {
    case scan::kEnter:  // keypad Enter
      Finish(e);
      break;
    case scan::kHome:
      while (e.p > 0) MoveLeft(e);
      break;
    case scan::kLeft:
      MoveLeft(e);
      break;
    case scan::kRight:
      MoveRight(e);
      break;
    case scan::kEnd:
      while (e.p < e.n) MoveRight(e);
      break;
    case scan::kSlash:  // keypad slash
      Type(e, '/');
      break;
    default:
      break;
  }
}

void ActOnKey(LineEdit& e, std::uint8_t key) {
  switch (key) {
    case 0:
      ActOnExtended(e, ReadKey());
      break;
    case 13:
      Finish(e);
      break;
    case 8:
    case 19:
      Delete(e);
      break;
    case 27:
    case 25:
      Erase(e);
      break;
    case 26:
      break;
    default:
      Type(e, key);
      break;
  }
}

}  // namespace

// Every echo is a block write, so the console's cursor always stands where
// the echo of the last edit left it: at the edit position.
void LineInput(TextFile& f) {
  LineEdit e{f.bufPtr};
  while (!e.done) {
    if (e.p > e.n) e.n = e.p;
    ActOnKey(e, ReadKey());
  }
  f.bufEnd = e.n;
  f.bufPos = 0;
}

}  // namespace rt::console_layer
