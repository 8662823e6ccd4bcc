// A tmux server of its own (private socket, no configuration, no status
// line) with one pane of a given size running a command, for tests that
// look at what a real terminal emulator shows: keys go in with send-keys,
// the screen comes back with capture-pane, its colours with -e.
#pragma once

#include <string>
#include <vector>

namespace test_support {

class TmuxSession {
 public:
  // A styled cell of the pane: its character (UTF-8) and SGR colour codes,
  // -1 for the terminal's default. tmux leaves erased cells at a row's end
  // out of a capture: those are blanks without colours and not `captured`.
  struct Cell {
    std::string glyph = " ";
    int foreground = -1;
    int background = -1;
    bool captured = false;
  };

  static bool Available();

  // Starts the pane with `shellCommand`; the pane stays after it exits.
  TmuxSession(int cols, int rows, const std::string& shellCommand);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Runs a tmux command on this server; returns its output.
  std::string Tmux(std::vector<std::string> args) const;
  // send-keys: key names ("Up", "F1", "C-a") or literal text.
  void SendKeys(const std::vector<std::string>& keys) const;
  void Resize(int cols, int rows) const;

  // The pane's rows (capture-pane -p), trailing blanks trimmed by tmux.
  std::vector<std::string> Screen() const;
  // The pane's cells with their colours (capture-pane -p -e), rows x cols.
  std::vector<std::vector<Cell>> StyledScreen() const;
  // `length` characters of row `row` from column `col` (1-based), as UTF-8.
  std::string Text(int col, int row, int length) const;
  // Polls the screen until `text` shows on it.
  bool WaitForText(const std::string& text, int timeoutMs = 10000) const;

 private:
  std::string socket_;
  std::string socketPath_;
  mutable int cols_, rows_;
};

}  // namespace test_support
