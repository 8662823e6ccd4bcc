#include "runtime/platform/windows/windows_console.h"

#include <algorithm>

#include "runtime/platform/cp852.h"
#include "runtime/platform/key_events.h"

namespace platform::windows {

namespace {

// CP852 and the PC glyphs lie wholly in the Basic Multilingual Plane: one
// UTF-16 unit a byte.
WCHAR CellCharacter(std::uint8_t byte) { return static_cast<WCHAR>(CellGlyph(byte)); }

WCHAR TextCharacter(std::uint8_t byte) { return static_cast<WCHAR>(Cp852ToUnicode(byte)); }

COORD ToCoord(Point at) {
  return COORD{static_cast<SHORT>(at.col - 1), static_cast<SHORT>(at.row - 1)};
}

SMALL_RECT ToSmallRect(Rect area) {
  return SMALL_RECT{static_cast<SHORT>(area.left - 1), static_cast<SHORT>(area.top - 1),
                    static_cast<SHORT>(area.right - 1), static_cast<SHORT>(area.bottom - 1)};
}

constexpr std::size_t kChunk = 256;

// How often a key wait looks at the buffer's size.
constexpr DWORD kSizeLookMs = 100;

InputEvent::Kind KindOf(WORD eventType) {
  switch (eventType) {
    case MOUSE_EVENT:
      return InputEvent::Kind::Mouse;
    case FOCUS_EVENT:
      return InputEvent::Kind::Focus;
    case MENU_EVENT:
      return InputEvent::Kind::Menu;
    default:
      return InputEvent::Kind::Size;
  }
}

// A key event as the console layer takes it; false for a press whose
// character code page 852 lacks, which types nothing and is dropped. A
// release is never dropped for its character: the console puts the character
// of an Alt-number entry, composed in its own code page, on the release of
// Alt, and that release must still end the entry. A release's character is
// not used, so one that CP852 lacks becomes 0.
bool ToInputEvent(const INPUT_RECORD& record, InputEvent& event) {
  event = InputEvent{};
  if (record.EventType != KEY_EVENT) {
    event.kind = KindOf(record.EventType);
    return true;
  }
  const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
  const bool down = key.bKeyDown != 0;
  std::uint8_t character = 0;
  if (key.uChar.UnicodeChar != 0 && !UnicodeToCp852(key.uChar.UnicodeChar, character)) {
    if (down) return false;
    character = 0;
  }
  event.kind = InputEvent::Kind::Key;
  event.keyDown = down;
  event.repeatCount = key.wRepeatCount;
  event.scanCode = static_cast<std::uint8_t>(key.wVirtualScanCode);
  event.character = character;
  event.controlKeyState = key.dwControlKeyState;
  return true;
}

}  // namespace

WindowsConsole::WindowsConsole(HANDLE input, HANDLE output) : input_(input), output_(output) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!Info(info)) {
    page_.Resize({80, 25});
    return;
  }
  page_.Resize({info.dwSize.X, info.dwSize.Y});
  parked_ = {info.dwCursorPosition.X + 1, info.dwCursorPosition.Y + 1};
  page_.SetCursor(parked_);
}

bool WindowsConsole::Info(CONSOLE_SCREEN_BUFFER_INFO& info) const {
  return GetConsoleScreenBufferInfo(output_, &info) != 0;
}

// A new size is the console's resize: the page is drawn again as its view
// (the console clamped or moved the cursor with its own reflow, so its
// cursor says nothing). Else a cursor moved from where the layer put it was
// moved by others writing, whose text is taken into the page.
void WindowsConsole::Follow() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!Info(info)) return;
  const Point size{info.dwSize.X, info.dwSize.Y};
  const Point cursor{info.dwCursorPosition.X + 1, info.dwCursorPosition.Y + 1};
  if (size != page_.Size()) {
    page_.Resize(size);
    DrawView();
    Park();
  } else if (cursor != parked_) {
    page_.SetCursor({cursor.col + drawnOrigin_.col, cursor.row + drawnOrigin_.row});
    TakeBack(WrittenRows(cursor));
    parked_ = cursor;
    Park();
  }
}

// Others write on from the cursor: the rows from where the layer left it to
// where it stands now; every row in view where it stands on the buffer's
// last row (the console may have scrolled the buffer).
Rect WindowsConsole::WrittenRows(Point cursor) const {
  const Rect view = page_.View();
  if (cursor.row >= page_.Size().row) return view;
  const int top = std::min(parked_.row, cursor.row) + drawnOrigin_.row;
  return {view.left, top, view.right, cursor.row + drawnOrigin_.row};
}

void WindowsConsole::TakeBack(Rect area) {
  const Rect rows = PageModel::KeptPart(area);
  if (IsEmpty(rows)) return;
  const auto width = static_cast<SHORT>(rows.right - rows.left + 1);
  CHAR_INFO cells[PageModel::kKeptColumns];
  for (int row = rows.top; row <= rows.bottom; ++row) {
    const Point from = OnBuffer({rows.left, row});
    SMALL_RECT region = ToSmallRect({from.col, from.row, from.col + width - 1, from.row});
    if (!ReadConsoleOutputW(output_, cells, COORD{width, 1}, COORD{0, 0}, &region)) continue;
    for (int i = 0; i < width; ++i) {
      PageCell& kept = page_.At(rows.left + i, row);
      const WCHAR shown = cells[i].Char.UnicodeChar;
      const auto attribute = static_cast<std::uint8_t>(cells[i].Attributes & 0xFF);
      if (kept.known && CellCharacter(kept.character) == shown && kept.attribute == attribute) {
        continue;  // the layer's own cell, a PC glyph included
      }
      std::uint8_t byte = 0;
      const bool known = UnicodeToCp852(shown, byte);
      kept = {byte, attribute, known};
    }
  }
}

void WindowsConsole::DrawView() {
  drawnOrigin_ = page_.Origin();
  DrawKept(page_.View());
}

// Runs of known cells, one call each; unknown cells keep what they show.
void WindowsConsole::DrawKept(Rect area) {
  area = PageModel::KeptPart(area);
  CHAR_INFO cells[PageModel::kKeptColumns];
  for (int row = area.top; row <= area.bottom; ++row) {
    int col = area.left;
    while (col <= area.right) {
      if (!page_.At(col, row).known) {
        ++col;
        continue;
      }
      const int first = col;
      for (; col <= area.right && page_.At(col, row).known; ++col) {
        const PageCell& cell = page_.At(col, row);
        cells[col - first].Char.UnicodeChar = CellCharacter(cell.character);
        cells[col - first].Attributes = cell.attribute;
      }
      const Point from = OnBuffer({first, row});
      const Point to = OnBuffer({col - 1, row});
      SMALL_RECT region = ToSmallRect({from.col, from.row, to.col, to.row});
      WriteConsoleOutputW(output_, cells, COORD{static_cast<SHORT>(col - first), 1}, COORD{0, 0},
                          &region);
    }
  }
}

void WindowsConsole::Park() {
  if (page_.Origin() != drawnOrigin_) DrawView();
  parked_ = OnBuffer(page_.Cursor());
  SetConsoleCursorPosition(output_, ToCoord(parked_));
}

Point WindowsConsole::ScreenSize() {
  Follow();
  return page_.Size();
}

Rect WindowsConsole::ShownPart() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!Info(info)) return {1, 1, 80, 25};
  return {info.srWindow.Left + 1, info.srWindow.Top + 1, info.srWindow.Right + 1,
          info.srWindow.Bottom + 1};
}

std::uint8_t WindowsConsole::OwnAttribute() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!Info(info)) return kPlainAttribute;
  return static_cast<std::uint8_t>(info.wAttributes & 0xFF);
}

// The console's attribute bits are the PC's: blue, green, red, intensity for
// the foreground, the same again for the background. The part of the run
// that the view shows goes to the buffer.
void WindowsConsole::WriteCells(Point at, const std::uint8_t* chars, std::size_t count,
                                std::uint8_t attribute) {
  Follow();
  page_.Write(at, chars, count, attribute);
  const Rect view = page_.View();
  const int last = at.col + static_cast<int>(count) - 1;
  const Rect shown = Intersect({at.col, at.row, last, at.row}, view);
  if (IsEmpty(shown)) return;
  chars += shown.left - at.col;
  std::size_t left = static_cast<std::size_t>(shown.right - shown.left + 1);
  Point to = OnBuffer({shown.left, at.row});
  CHAR_INFO cells[kChunk];
  while (left > 0) {
    const std::size_t part = std::min(left, kChunk);
    for (std::size_t i = 0; i < part; ++i) {
      cells[i].Char.UnicodeChar = CellCharacter(chars[i]);
      cells[i].Attributes = attribute;
    }
    SMALL_RECT region = ToSmallRect({to.col, to.row, to.col + static_cast<int>(part) - 1, to.row});
    WriteConsoleOutputW(output_, cells, COORD{static_cast<SHORT>(part), 1}, COORD{0, 0}, &region);
    chars += part;
    left -= part;
    to.col += static_cast<int>(part);
  }
}

void WindowsConsole::FillRect(Rect area, std::uint8_t ch, std::uint8_t attribute) {
  Follow();
  page_.Fill(area, ch, attribute);
  const Rect shown = Intersect(area, page_.View());
  if (IsEmpty(shown)) return;
  const auto width = static_cast<DWORD>(shown.right - shown.left + 1);
  for (int row = shown.top; row <= shown.bottom; ++row) {
    DWORD done = 0;
    const COORD start = ToCoord(OnBuffer({shown.left, row}));
    FillConsoleOutputCharacterW(output_, CellCharacter(ch), width, start, &done);
    FillConsoleOutputAttribute(output_, attribute, width, start, &done);
  }
}

// The rows below the top one move up inside the area; the row they leave,
// the bottom one, becomes blanks. Where the buffer shows the area as it is
// on the page, the console moves the cells; else the part in view is drawn
// again from the page.
void WindowsConsole::ScrollUp(Rect area, std::uint8_t attribute) {
  Follow();
  page_.ScrollUp(area, attribute);
  const Point size = page_.Size();
  const bool shownInPlace =
      drawnOrigin_ == Point{0, 0} && area.right <= size.col && area.bottom <= size.row;
  if (!shownInPlace) {
    DrawKept(Intersect(area, page_.View()));
    return;
  }
  if (area.top >= area.bottom) {
    const DWORD width = static_cast<DWORD>(area.right - area.left + 1);
    DWORD done = 0;
    FillConsoleOutputCharacterW(output_, L' ', width, ToCoord({area.left, area.top}), &done);
    FillConsoleOutputAttribute(output_, attribute, width, ToCoord({area.left, area.top}), &done);
    return;
  }
  const SMALL_RECT moved = ToSmallRect({area.left, area.top + 1, area.right, area.bottom});
  const SMALL_RECT clip = ToSmallRect(area);
  CHAR_INFO blank;
  blank.Char.UnicodeChar = L' ';
  blank.Attributes = attribute;
  ScrollConsoleScreenBufferW(output_, &moved, &clip, ToCoord({area.left, area.top}), &blank);
}

Point WindowsConsole::Cursor() {
  Follow();
  return page_.Cursor();
}

void WindowsConsole::SetCursor(Point at) {
  Follow();
  page_.SetCursor(at);
  Park();
}

// The wide form of the input records gives the typed character in Unicode,
// whatever the console's input code page; it becomes its CP852 byte here.
// Presses and releases of every key, modifier keys included, pass through
// with their scan codes and the control key state, whose bits are the ones
// the platform interface uses.
bool WindowsConsole::TakeEvent(InputEvent& event) {
  Follow();
  for (;;) {
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(input_, &waiting) || waiting == 0) return false;
    INPUT_RECORD record;
    DWORD taken = 0;
    if (!ReadConsoleInputW(input_, &record, 1, &taken) || taken == 0) return false;
    if (ToInputEvent(record, event)) return true;
  }
}

// The input handle is signalled while events wait. A resize need not come
// as an event (the console reports one only in a mode the layer does not
// set), so the wait ends now and then for the size to be looked at.
void WindowsConsole::WaitForInput() { WaitForSingleObject(input_, kSizeLookMs); }

void WindowsConsole::Sleep(std::uint32_t milliseconds) { ::Sleep(milliseconds); }

bool ConsoleTextStream::WriteStandardOutput(const std::uint8_t* bytes, std::size_t size) {
  WCHAR text[kChunk];
  while (size > 0) {
    const std::size_t part = std::min(size, kChunk);
    for (std::size_t i = 0; i < part; ++i) text[i] = TextCharacter(bytes[i]);
    DWORD written = 0;
    if (!WriteConsoleW(output_, text, static_cast<DWORD>(part), &written, nullptr)) return false;
    bytes += part;
    size -= part;
  }
  return true;
}

// Characters that code page 852 lacks are dropped; a read that yields only
// such characters reads on, since no bytes would mean the end of the data.
// So does a read that returns no characters at all: the console ends a
// pending read that way when Ctrl-C is pressed, and the console's data has
// no end.
bool ConsoleTextStream::ReadStandardInput(std::uint8_t* bytes, std::size_t size,
                                          std::size_t* got) {
  *got = 0;
  WCHAR text[kChunk];
  while (*got == 0 && size > 0) {
    DWORD read = 0;
    const auto asked = static_cast<DWORD>(std::min(size, kChunk));
    if (!ReadConsoleW(input_, text, asked, &read, nullptr)) return false;
    for (DWORD i = 0; i < read; ++i) {
      std::uint8_t byte;
      if (UnicodeToCp852(text[i], byte)) bytes[(*got)++] = byte;
    }
  }
  return true;
}

bool ConsoleTextStream::IsConsole(StdHandleKind which) const {
  constexpr DWORD kStdHandles[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  DWORD mode = 0;
  return GetConsoleMode(::GetStdHandle(kStdHandles[static_cast<int>(which)]), &mode) != 0;
}

bool NoConsole::TakeEvent(InputEvent& event) {
  event = EnterPress();
  return true;
}

}  // namespace platform::windows
