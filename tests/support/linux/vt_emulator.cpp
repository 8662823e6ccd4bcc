/*
 * Runs console output through libvterm and answers what its screen then shows. Fed bytes reach the
 * parser through Write, and while it works libvterm calls back into State: sequences it does not
 * know are added to the notes, and rows pushed off the top are counted. Without background colour
 * erase the bytes first pass a small scanner that looks for coloured erases. Columns and rows are
 * 1-based for the caller and 0-based in libvterm, so the accessors convert between them.
 */
#include "tests/support/linux/vt_emulator.h"

#include <vterm.h>

namespace test_support {

// libvterm keeps a raw pointer to this object as the callbacks' user data, so it must not change
// its address while `vt` lives; the emulator therefore holds it on the heap.
struct VtEmulator::State {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  int cols = 0, rows = 0;
  bool backgroundColourErase = true;
  int scrolledOff = 0;
  std::vector<std::string> unknown;
  // Where the bytes fed so far stand in a CSI sequence (for erases without BCE).
  enum class Scan { Text, Escape, Csi } scan = Scan::Text;
  // Like `scan`, kept from one feed to the next, so an erase cut between two calls is still found
  // and noted whole.
  std::string sequence;

  // The screen belongs to `vt` and is freed with it.
  ~State() {
    if (vt != nullptr) vterm_free(vt);
  }

  void Note(std::string what) { unknown.push_back(std::move(what)); }

  // Sees only the colours libvterm has already been given, so the bytes before the place in
  // question must be written first.
  bool PenHasBackground() const {
    VTermValue value{};
    vterm_state_get_penattr(vterm_obtain_state(vt), VTERM_ATTR_BACKGROUND, &value);
    return !VTERM_COLOR_IS_DEFAULT_BG(&value.color);
  }

  void Write(std::string_view bytes) {
    if (!bytes.empty()) vterm_input_write(vt, bytes.data(), bytes.size());
  }

  // Without background colour erase an erase would show the default colours,
  // which libvterm cannot show: an erase in a colour is noted instead.
  void FeedWithoutBackgroundErase(std::string_view bytes) {
    // The first byte not yet handed to libvterm; whatever lies before it has been written exactly
    // once.
    std::size_t fed = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const char byte = bytes[i];
      switch (scan) {
        case Scan::Text:
          if (byte == '\x1b') scan = Scan::Escape;
          break;
        case Scan::Escape:
          scan = byte == '[' ? Scan::Csi : Scan::Text;
          sequence = "\x1b[";
          break;
        case Scan::Csi:
          sequence += byte;
          // A CSI sequence ends at its first byte from 0x40 to 0x7E; digits and semicolons lie
          // below that range and are only collected.
          if (byte >= 0x40 && byte <= 0x7E) {
            scan = Scan::Text;
            if (byte == 'K' || byte == 'X' || byte == 'J') {
              // Everything but the final byte goes in first, so that a colour set just before
              // counts. With "\x1b[44m\x1b[K" the K is at index 7: seven bytes are written, the
              // pen has a background, and "\x1b[K" is noted. The K itself follows with the next
              // piece.
              Write(bytes.substr(fed, i - fed));
              fed = i;
              if (PenHasBackground()) Note("erase in a colour: " + sequence);
            }
          }
          break;
      }
    }
    // May end inside a sequence; libvterm's parser keeps its own place until the next feed.
    Write(bytes.substr(fed));
  }
};

namespace {

// Rebuilds the sequence from its parsed parts. A missing argument leaves its place empty but keeps
// the semicolon, so a missing one and a 5 give ";5". Returning 1 tells libvterm that the sequence
// was dealt with.
int Unrecognised(const char* leader, const long args[], int argcount, const char* intermed,
                 char command, void* user) {
  auto& state = *static_cast<VtEmulator::State*>(user);
  std::string text = "\x1b[";
  if (leader != nullptr) text += leader;
  for (int i = 0; i < argcount; ++i) {
    if (i > 0) text += ';';
    if (!CSI_ARG_IS_MISSING(args[i])) text += std::to_string(CSI_ARG(args[i]));
  }
  if (intermed != nullptr) text += intermed;
  text += command;
  state.Note(text);
  return 1;
}

int UnrecognisedControl(unsigned char control, void* user) {
  static_cast<VtEmulator::State*>(user)->Note(std::string(1, static_cast<char>(control)));
  return 1;
}

// The bytes need not end in a null, so the length decides.
int UnrecognisedString(const char* command, std::size_t length, void* user) {
  static_cast<VtEmulator::State*>(user)->Note(std::string(command, length));
  return 1;
}

int PushLine(int, const VTermScreenCell*, void* user) {
  ++static_cast<VtEmulator::State*>(user)->scrolledOff;
  return 1;
}

// Replies the terminal would send (to DA, DSR) go nowhere.
void DropOutput(const char*, std::size_t, void*) {}

// From libvterm 0.2 on (Debian 13 has 0.3) the fallbacks are a struct of their
// own and strings (OSC, DCS) come in fragments: a string is noted once, from
// its first fragment. 0.1 (Debian 12) gives them whole to the parser's
// callbacks. The version is in the header.
#if VTERM_VERSION_MAJOR > 0 || VTERM_VERSION_MINOR >= 2
int UnrecognisedOsc(int command, VTermStringFragment fragment, void* user) {
  // Later fragments are accepted without a note, which keeps one string to one entry.
  if (!fragment.initial) return 1;
  const std::string text = std::to_string(command) + ";" + std::string(fragment.str, fragment.len);
  return UnrecognisedString(text.data(), text.size(), user);
}

int UnrecognisedDcs(const char* command, std::size_t length, VTermStringFragment fragment,
                    void* user) {
  if (!fragment.initial) return 1;
  const std::string text = std::string(command, length) + std::string(fragment.str, fragment.len);
  return UnrecognisedString(text.data(), text.size(), user);
}

using Fallbacks = VTermStateFallbacks;
// The same two names in both branches let the table below be filled without asking for the version
// again.
constexpr auto kOsc = UnrecognisedOsc;
constexpr auto kDcs = UnrecognisedDcs;
#else
using Fallbacks = VTermParserCallbacks;
constexpr auto kOsc = UnrecognisedString;
constexpr auto kDcs = UnrecognisedString;
#endif

// Set by name: the structs grow from version to version (sb_clear in 0.3).
constexpr Fallbacks kFallbacks = [] {
  Fallbacks callbacks{};
  callbacks.control = UnrecognisedControl;
  callbacks.csi = Unrecognised;
  callbacks.osc = kOsc;
  callbacks.dcs = kDcs;
  return callbacks;
}();
// libvterm keeps the address of this table and of the one above, not a copy, so both must outlive
// every emulator.
constexpr VTermScreenCallbacks kScreenCallbacks = [] {
  VTermScreenCallbacks callbacks{};
  callbacks.sb_pushline = PushLine;
  return callbacks;
}();

// Indices 0 to 7 count from 30 or 40, and 8 to 15 are the bright ones from 90 or 100: index 12 as
// a foreground gives 30 + 60 + 12 - 8 = 94.
int SgrCode(const VTermColor& colour, bool background) {
  if (background ? VTERM_COLOR_IS_DEFAULT_BG(&colour) : VTERM_COLOR_IS_DEFAULT_FG(&colour)) {
    return -1;
  }
  const int base = background ? 40 : 30;
  // The kind is tested before the index is read, since an RGB colour has none. 1000 equals no SGR
  // code, so a comparison with an expected colour fails visibly.
  if (!VTERM_COLOR_IS_INDEXED(&colour) || colour.indexed.idx >= 16) return 1000;  // not ours
  const int index = colour.indexed.idx;
  return index < 8 ? base + index : base + 60 + index - 8;
}

// Encodes in one to three bytes, for characters up to U+FFFF: U+00E9 becomes C3 A9, U+2588 becomes
// E2 96 88.
void AppendUtf8(std::string& text, char32_t c) {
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

}  // namespace

VtEmulator::VtEmulator(int cols, int rows, bool crlf, bool backgroundColourErase)
    : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.cols = cols;
  s.rows = rows;
  s.backgroundColourErase = backgroundColourErase;
  s.vt = vterm_new(rows, cols);
  vterm_set_utf8(s.vt, 1);
  vterm_output_set_callback(s.vt, DropOutput, nullptr);
  s.screen = vterm_obtain_screen(s.vt);
  vterm_screen_set_callbacks(s.screen, &kScreenCallbacks, &s);
  vterm_screen_set_unrecognised_fallbacks(s.screen, &kFallbacks, &s);
  // A hard reset, which libvterm needs before first use. It also clears the newline mode, so LNM
  // can only be set after it.
  vterm_screen_reset(s.screen, 1);
  if (crlf) s.Write("\x1b[20h");  // LNM: LF also returns the carriage
}

// Defaulted here, where State is complete, because unique_ptr needs the full type to delete it. A
// move hands over the pointer while State stays put, so libvterm's user pointers remain good.
VtEmulator::~VtEmulator() = default;
VtEmulator::VtEmulator(VtEmulator&&) noexcept = default;
VtEmulator& VtEmulator::operator=(VtEmulator&&) noexcept = default;

void VtEmulator::Feed(std::string_view bytes) {
  if (state_->backgroundColourErase) {
    state_->Write(bytes);
  } else {
    state_->FeedWithoutBackgroundErase(bytes);
  }
}

// The size is kept here as well, because Fill and RowText count by it.
void VtEmulator::Resize(int cols, int rows) {
  state_->cols = cols;
  state_->rows = rows;
  vterm_set_size(state_->vt, rows, cols);
}

void VtEmulator::Fill(char32_t glyph) {
  std::string cells;
  AppendUtf8(cells, glyph);
  std::string fill = "\x1b[H";  // CUP home; autowrap carries the run over every row
  for (int i = 0; i < state_->cols * state_->rows; ++i) fill += cells;
  // The last glyph leaves the cursor waiting in the corner with its wrap pending, so nothing
  // scrolls; going home drops that wrap.
  fill += "\x1b[H";
  state_->Write(fill);
}

VtEmulator::Cell VtEmulator::At(int col, int row) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(state_->screen, VTermPos{row - 1, col - 1}, &cell);
  // libvterm marks an empty cell with character 0, which is given as a space. Of a character with
  // combining marks only the base is returned.
  return Cell{cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]),
              SgrCode(cell.fg, false), SgrCode(cell.bg, true)};
}

// As wide as the screen: blanks at the row's end stay in as spaces.
std::string VtEmulator::RowText(int row) const {
  std::string text;
  for (int col = 1; col <= state_->cols; ++col) AppendUtf8(text, At(col, row).glyph);
  return text;
}

int VtEmulator::CursorCol() const {
  VTermPos at{};
  vterm_state_get_cursorpos(vterm_obtain_state(state_->vt), &at);
  return at.col + 1;
}

int VtEmulator::CursorRow() const {
  VTermPos at{};
  vterm_state_get_cursorpos(vterm_obtain_state(state_->vt), &at);
  return at.row + 1;
}

// Counted since construction; nothing sets it back, so a test that wants one step compares two
// readings.
int VtEmulator::RowsScrolledOff() const { return state_->scrolledOff; }

const std::vector<std::string>& VtEmulator::Unknown() const { return state_->unknown; }

}  // namespace test_support
