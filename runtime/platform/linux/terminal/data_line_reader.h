// The data-line reader of the terminal console: standard input read as data
// in the terminal's own line mode. What the terminal has handed over (and
// echoed) but the program has not read yet waits here line by line, with an
// end of data (Ctrl-D) queued behind them and the start of a character that
// one read cut off (the UTF-8 carry of the line decoder).
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/platform/linux/terminal/byte_queue.h"
#include "runtime/platform/linux/terminal/line_decoder.h"
#include "runtime/platform/linux/terminal/terminal_link.h"

namespace platform::terminal {

class DataLineReader {
 public:
  enum class Read { Some, Nothing, Failed };

  bool Empty() const { return lines_.Empty(); }
  // The bytes waiting, for following their echo from a given count on.
  const std::uint8_t* Data() const { return lines_.Data(); }
  std::size_t Size() const { return lines_.Size(); }

  // Reads what the terminal's line mode hands over once it has a line (the
  // pump says when), then every whole line queued behind it. An end of the
  // data with nothing before it leaves the reader empty.
  Read ReadLines();
  // Takes the whole lines the terminal holds now, without waiting.
  void TakeQueuedLines();
  // What the terminal held over a stop (the start of a line) joins the lines.
  void TakeHeld() { lines_.Grew(TakeHeldInput(lines_.End(), lines_.Room())); }

  // The first line waiting (or as much of it as fits), as CP852.
  std::size_t HandOutLine(std::uint8_t* bytes, std::size_t size);
  // Whether an end of data waits behind the lines read; taken once.
  bool TakeDataEnd();

  // Key mode again: every byte still waiting, as the key it was typed as.
  template <typename Key>
  void GiveAsKeys(Key key) {
    for (std::size_t i = 0; i < lines_.Size(); ++i) key(TypedUnderFoundModes(lines_.Data()[i]));
    lines_.Clear();
  }

 private:
  ByteQueue<4096> lines_;
  bool dataEndAhead_ = false;
  LineDecoder decoder_;
};

}  // namespace platform::terminal
