// The console when there is no terminal at all: the keys are the bytes of
// standard input (UTF-8 to CP852, a line end is Enter), the page's text goes
// to standard output as plain UTF-8 lines without control sequences, and
// once the input has ended every key read is Enter, so that a scripted run
// always comes to its end.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/platform/console.h"
#include "runtime/platform/files.h"
#include "runtime/platform/linux/terminal/byte_queue.h"
#include "runtime/platform/linux/terminal/event_queue.h"
#include "runtime/platform/linux/terminal/output_buffer.h"
#include "runtime/platform/linux/terminal/screen_model.h"

namespace platform::terminal {

class LineModeConsole final : public Console, public ConsoleStream {
 public:
  // `typedLinesShown`: the input is a terminal that shows each line as it
  // is typed (its echo, or an editor's own), on the output.
  LineModeConsole(int inputFd, int outputFd, bool typedLinesShown = false);

  // Console.
  Point ScreenSize() override;
  Rect ShownPart() override;
  std::uint8_t OwnAttribute() override;
  void WriteCells(Point at, const std::uint8_t* chars, std::size_t count,
                  std::uint8_t attribute) override;
  void FillRect(Rect area, std::uint8_t ch, std::uint8_t attribute) override;
  void ScrollUp(Rect area, std::uint8_t attribute) override;
  Point Cursor() override;
  void SetCursor(Point at) override;
  void Flush() override;
  bool TakeEvent(InputEvent& event) override;
  void WaitForInput() override;
  void Sleep(std::uint32_t milliseconds) override;

  // ConsoleStream: both standard handles are this console, so that the
  // page, the keys and the data read from standard input keep their order.
  bool WriteStandardOutput(const std::uint8_t* bytes, std::size_t size) override;
  bool ReadStandardInput(std::uint8_t* bytes, std::size_t size, std::size_t* got) override;
  bool IsConsole(StdHandleKind which) const override;

  // Prints the rest of the row being written: the end of the transcript.
  void FinishTranscript();

 private:
  static constexpr std::size_t kInputCapacity = 4096;

  void PrintRow(int lastCol);
  void FinishRow();
  void FollowCursor();
  void ReadMore(bool wait);
  bool CutShort() const;
  bool DecodeKey(InputEvent& event);
  void TakeTypedLineAsShown();

  int input_;
  bool typedLinesShown_;
  ScreenModel model_;
  OutputBuffer out_;

  // The transcript: the row being written and how much of it is printed.
  int openRow_ = 1;
  int printedCols_ = 0;
  bool rowStarted_ = false;
  // The terminal's own echo of a typed line ended its row.
  bool terminalAtNewLine_ = false;

  ByteQueue<kInputCapacity> pending_;
  bool inputEnded_ = false;
  bool afterCarriageReturn_ = false;
};

}  // namespace platform::terminal
