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

constexpr std::uint8_t kExtendedKey = 0;
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kEsc = 27;
// Ctrl-S and Ctrl-Y, the PC editors' old control keys for a step left and
// for dropping the line, act as Backspace and Esc. Ctrl-Z, the end-of-data
// mark of text files, does nothing: stored, it would cut the line short for
// every read, which stops at it.
constexpr std::uint8_t kCtrlS = 19;
constexpr std::uint8_t kCtrlY = 25;
constexpr std::uint8_t kCtrlZ = 26;

// Where each byte of the line stands on the screen, or would stand: the
// place of byte i + 1 is where the echo of byte i left the cursor, so the
// wraps and the places that a tab, a 10 or a 7 took are kept as they were
// echoed. A place's row is kept as its screen row plus the rows the window
// has scrolled since the line began, so it holds when the echo scrolls.
class EchoPlaces {
 public:
  explicit EchoPlaces(platform::Point start) { places_[0] = start; }

  // Puts the console's cursor on the place of byte i.
  void GoTo(int i) {
    TheConsole().SetCursor(OnScreen(i));
    TheConsole().Flush();
  }

  // Echoes `b` as byte i of the line, from its place.
  void Show(int i, std::uint8_t b) {
    GoTo(i);
    scrolled_ += BlockWrite(&b, 1);
    places_[i + 1] = TheConsole().Cursor();
    places_[i + 1].row += scrolled_;
  }

  // Blanks the cell of byte i and leaves the cursor on it. An echo of 8, 32,
  // 8 from the place after it would stop at the window's left column, leaving
  // a byte at the end of the row above on the screen, and would blank the
  // character before a 7, which showed nowhere. The cell is written without
  // the block write's wrap, so a 7's place in the bottom-right cell scrolls nothing.
  void Blank(int i) {
    constexpr std::uint8_t kBlank = ' ';
    const platform::Point at = OnScreen(i);
    TheConsole().WriteCells(at, &kBlank, 1, TextAttr);
    TheConsole().SetCursor(at);
    TheConsole().Flush();
  }

 private:
  // A place that has scrolled out of the window is taken as the window's top row.
  platform::Point OnScreen(int i) const {
    platform::Point at = places_[i];
    at.row -= scrolled_;
    if (at.row < TheWindow().top) at.row = TheWindow().top;
    return at;
  }

  platform::Point places_[kMaxTyped + 1] = {};
  int scrolled_ = 0;
};

struct LineEdit {
  std::uint8_t* line;
  EchoPlaces echo;
  int p = 0;  // edit position
  int n = 0;  // length
  bool done = false;
};

void Type(LineEdit& e, std::uint8_t c) {
  if (e.p >= kMaxTyped) return;
  e.line[e.p] = c;
  e.echo.Show(e.p, c);
  ++e.p;
}

// Only at the line's end: the last character is blanked on the screen and
// the cursor stands on it.
void Delete(LineEdit& e) {
  if (e.p == 0 || e.p != e.n) return;
  --e.p;
  --e.n;
  e.echo.Blank(e.p);
}

void MoveRight(LineEdit& e) {
  if (e.p >= e.n) return;
  e.echo.Show(e.p, e.line[e.p]);
  ++e.p;
}

// Every row of the echo blanked, the cursor where the line started.
void Erase(LineEdit& e) {
  while (e.p < e.n) MoveRight(e);
  while (e.n > 0) Delete(e);
}

// The line end goes after the whole line, whatever the edit position: the
// cursor ends at the left column of the row after the echo.
void Finish(LineEdit& e) {
  constexpr std::uint8_t kLineEnd[] = {13, 10};
  e.echo.GoTo(e.n);
  BlockWrite(kLineEnd, sizeof kLineEnd);
  e.line[e.n] = 13;
  e.line[e.n + 1] = 10;
  e.n += 2;
  e.done = true;
}

void MoveLeft(LineEdit& e) {
  if (e.p > 0) --e.p;
}

void ActOnExtended(LineEdit& e, std::uint8_t code) {
  switch (code) {
    case scan::kEnter:  // keypad Enter
      Finish(e);
      break;
    case scan::kHome:
      e.p = 0;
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
    case kExtendedKey:
      ActOnExtended(e, ReadKey());
      break;
    case kEnter:
      Finish(e);
      break;
    case kBackspace:
    case kCtrlS:
      Delete(e);
      break;
    case kEsc:
    case kCtrlY:
      Erase(e);
      break;
    case kCtrlZ:
      break;
    default:
      Type(e, key);
      break;
  }
}

}  // namespace

// Before each key the console's cursor goes to the place of the edit
// position, so a move left follows the echo back over its wraps and scrolls.
void LineInput(TextFile& f) {
  LineEdit e{f.bufPtr, EchoPlaces(TheConsole().Cursor())};
  while (!e.done) {
    if (e.p > e.n) e.n = e.p;
    e.echo.GoTo(e.p);
    ActOnKey(e, ReadKey());
  }
  f.bufEnd = e.n;
  f.bufPos = 0;
}

}  // namespace rt::console_layer
