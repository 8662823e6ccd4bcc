// The platform console on a Unix terminal: the screen model drawn with
// control sequences, keys decoded from what the terminal sends, and the
// standard handles that are this terminal written and read through it.
#pragma once

#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <optional>

#include "runtime/platform/console.h"
#include "runtime/platform/files.h"
#include "runtime/platform/linux/terminal/key_reader.h"
#include "runtime/platform/linux/terminal/data_line_reader.h"
#include "runtime/platform/linux/terminal/output_buffer.h"
#include "runtime/platform/linux/terminal/renderer.h"
#include "runtime/platform/linux/terminal/screen_model.h"

namespace platform::terminal {

// Which standard handles are this terminal.
struct TerminalHandles {
  bool input;
  bool output;
  bool error;
};

class TerminalConsole final : public Console, public ConsoleStream {
 public:
  // How long a cursor position report may take after line mode.
  static constexpr int kCursorReportWaitMs = 200;

  // `found`: the terminal's modes as found on `inputFd`.
  TerminalConsole(int inputFd, int outputFd, TerminalHandles handles, const termios& found);

  // Takes the size, and asks (without waiting) whether the terminal speaks
  // the kitty protocol. Nothing is changed on the terminal until the first
  // drawing, wait or look at the keys (TakeTerminal).
  void Start();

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

  // ConsoleStream.
  bool WriteStandardOutput(const std::uint8_t* bytes, std::size_t size) override;
  bool ReadStandardInput(std::uint8_t* bytes, std::size_t size, std::size_t* got) override;
  bool IsConsole(StdHandleKind which) const override;
  bool IsConsoleDevice(Handle handle) const override;

 private:
  enum class Awaited { Probe, CursorReport };

  // terminal_console.cpp: the probe and the screen.
  void TakeTerminal();
  void AwaitProbeReplies();
  void Resized();
  void TakeSize();
  void Continued();
  void DrawEverythingAgain();
  void Draw();
  void SendOutput();
  void NoteDefaultColoursIfGivenBack();

  // terminal_input.cpp: the pump, the keys and the replies.
  bool Pump(std::int64_t timeoutNs);
  bool Awaiting(Awaited awaited) const;
  void AwaitReply(Awaited awaited, std::int64_t deadlineMs);
  bool ReadBytes();
  void DecodeBytes();
  std::size_t TakeHeldKeys();
  bool Take(const DecodedInput& input);
  bool IsInterrupt(const InputEvent& event) const;

  // terminal_stream.cpp: standard output.
  void LineFeedAtBottom(Cell blank);

  // data_line_mode.cpp: standard input read as data.
  void EnterDataLineMode();
  void LeaveDataLineMode();
  bool ReadQueuedLines();
  Point FollowEcho(const std::uint8_t* bytes, std::size_t size);
  Point ReportedCursor(Point guess);

  TerminalHandles handles_;
  // The terminal's device number (TIOCGDEV; 0 unknown), asked when needed.
  mutable std::optional<std::uint32_t> device_;

  ScreenModel model_;
  OutputBuffer out_;
  Renderer renderer_;
  KeyReader keys_;

  bool taken_ = false;          // the terminal taken (TakeTerminal)
  bool probeQueued_ = false;    // the start-up query waits in out_ for the first write
  Point cursorReport_{1, 1};  // the terminal's last report of its cursor

  // Standard input read as data is typed in the terminal's own line mode
  // (the link's LineModeWanted), which stays on until the console reads
  // keys again, so that lines queued behind the one read stay lines; what
  // the reader holds becomes keys when key mode comes back.
  DataLineReader lines_;
};

}  // namespace platform::terminal
