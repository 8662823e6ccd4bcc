// Puts the screen model's changes on the terminal with standard control
// sequences: only cells that changed, colours only when they change (they
// stay set between operations), runs of blanks by erasing where the
// terminal's background colour erase allows it (a screen wanted wholly
// blank by one erase of the screen), the shortest cursor move, and the
// terminal's own scroll for whole rows. Every byte goes to the output
// buffer; the model's shown grid follows.
#pragma once

#include "runtime/platform/linux/terminal/output_buffer.h"
#include "runtime/platform/linux/terminal/screen_model.h"

namespace platform::terminal {

class Renderer {
 public:
  Renderer(ScreenModel& model, OutputBuffer& out) : model_(model), out_(out) {}

  // Whether erasing fills with the current background colour (BCE); when
  // not, blanks in palette colours are written as blanks.
  void SetBackgroundColourErase(bool on) { backgroundColourErase_ = on; }

  // Whether LF also returns the carriage (the tty's ONLCR output mapping);
  // when not, nothing is assumed about the column LF leaves.
  void SetNewlineReturns(bool on) { newlineReturns_ = on; }

  // The terminal's cursor and colours are unknown (at start, or after others wrote).
  void ForgetTerminalState();

  // Draws every cell that the terminal does not show as wanted.
  void DrawChanges();
  // Where the view wants blanks in the default colours (outside the page)
  // and the terminal shows nothing known (after a resize or a continue),
  // the whole screen is erased in them first, so the page is drawn over it
  // and the blanks need no erase of their own.
  void EraseForgottenScreen();

  // Rows top..bottom of the whole width move up one by the terminal's own
  // scroll (a scroll region where they are not the whole screen); the
  // bottom row becomes `blank`.
  void ScrollWholeRowsUp(int top, int bottom, Cell blank);
  // A line feed on the terminal's bottom row, for text shown as on a
  // teletype: the terminal scrolls; the model's page only where the view
  // ends at its bottom row (ScreenModel::LineFeedAtBottom), the new row
  // then `blank`.
  void LineFeedAtBottom(Cell blank);

  // Ends an operation: the terminal's cursor at the model's cursor (the
  // nearest cell the terminal has). The colours stay as they are.
  void Park();

  // The terminal's default colours, for text that others write next.
  void UseDefaultColours();
  // Others have put the terminal in its default colours.
  void ColoursAreDefault() { pen_ = kPenDefault; }

  // The terminal's cursor is at `at` (after others wrote where we tracked it).
  void CursorIsAt(Point at) { cursor_ = at; }

 private:
  static constexpr int kPenUnknown = -2;
  static constexpr int kPenDefault = -1;

  bool EraseScreen();
  void DrawRow(int row);
  bool EraseBlanks(int& col, int row);
  void PutCell(int col, int row);
  // The cursor to (col, row) by the cheapest move from where it stands.
  enum class Move {
    Place, Forward, Back, Return, ReturnForward, Down, DownForward, ReturnDown, ReturnDownForward
  };
  struct MoveChoice {
    Move move;
    std::size_t cost;  // bytes
  };
  void MoveTo(int col, int row);
  MoveChoice CheapestMove(int col, int row) const;
  void WriteMove(Move move, int col, int row);
  bool RewriteGap(int col, int row, std::size_t moveCost);
  void SetPen(const Cell& cell);
  bool PenShows(const Cell& cell) const;
  bool CanErase(const Cell& cell) const {
    return cell.colours == Colours::Default || backgroundColourErase_;
  }
  // The row the terminal's scroll brings in with `blank` as the pen: blank
  // in the current background with BCE, else in the default colours.
  Cell ScrolledInRow(const Cell& blank) const { return CanErase(blank) ? blank : DefaultCell(' '); }

  ScreenModel& model_;
  OutputBuffer& out_;
  Point cursor_{0, 0};  // col 0: unknown
  int pen_ = kPenUnknown;
  bool backgroundColourErase_ = true;
  bool newlineReturns_ = false;
  std::uint64_t drawnAtEdit_ = ~std::uint64_t{0};  // the model's Edits() when last drawn
};

}  // namespace platform::terminal
