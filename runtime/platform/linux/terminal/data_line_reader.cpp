#include "runtime/platform/linux/terminal/data_line_reader.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>

namespace platform::terminal {

DataLineReader::Read DataLineReader::ReadLines() {
  const long count = ReadLink(lines_.End(), lines_.Room());
  if (count < 0) return errno == EAGAIN ? Read::Nothing : Read::Failed;  // EAGAIN: taken by a stop
  lines_.Grew(static_cast<std::size_t>(count));
  // Zero is an end of data here, so lines typed behind it stay in the terminal.
  if (count > 0) TakeQueuedLines();
  return Read::Some;
}

// The terminal counts only whole lines as waiting in its line mode; one
// read each.
void DataLineReader::TakeQueuedLines() {
  int waiting = 0;
  while (!lines_.Full() && ioctl(InputFile(), FIONREAD, &waiting) == 0 && waiting > 0) {
    const long count = ReadLink(lines_.End(), lines_.Room());
    if (count == 0) dataEndAhead_ = true;
    if (count <= 0) break;
    lines_.Grew(static_cast<std::size_t>(count));
  }
}

std::size_t DataLineReader::HandOutLine(std::uint8_t* bytes, std::size_t size) {
  const std::size_t most = std::min({size, lines_.Size(), LineDecoder::kMaxRead});
  std::size_t length = 0;
  // The newline counts in `length`; with `most` at 4, abcdef leaves as abcd and the rest waits.
  while (length < most && lines_.Data()[length++] != '\n') {
  }
  const std::size_t produced = decoder_.Decode(lines_.Data(), length, bytes);
  lines_.Drop(length);
  return produced;
}

bool DataLineReader::TakeDataEnd() {
  const bool end = dataEndAhead_;
  dataEndAhead_ = false;
  return end;
}

}  // namespace platform::terminal
