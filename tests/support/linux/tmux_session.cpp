/*
 * Drives a private tmux server by running the tmux client once for each action. The constructor
 * chooses the socket name before its first command, since Tmux puts it into every command line.
 * Screen and StyledScreen parse what capture-pane prints; Text cuts its piece from the styled
 * cells, WaitForText polls the plain rows. The size kept here follows Resize and decides how far
 * the styled screen is padded.
 */
#include "tests/support/linux/tmux_session.h"

#include <unistd.h>

#include <atomic>

#include "tests/support/linux/command.h"

namespace test_support {

namespace {

// Bytes in a character, told from its first byte: 0x41 gives 1, 0xC3 gives 2, 0xE2 gives 3. It
// must be given a lead byte; a continuation byte would count as 2.
std::size_t Utf8Length(unsigned char lead) {
  return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// Applies the SGR codes of one sequence to the current colours.
void ApplySgr(const std::string& params, int& foreground, int& background) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = params.find(';', start);
    // For the last code `end` is npos and the length runs past the string, so substr takes the
    // rest. Empty parameters read as 0, which makes "\x1b[m" a reset. "0;31;44" resets, then
    // leaves foreground 31 and background 44.
    const int code = std::atoi(params.substr(start, end - start).c_str());
    if (code == 0) {
      foreground = background = -1;
    } else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97)) {
      foreground = code;
    } else if (code == 39) {
      foreground = -1;
    } else if ((code >= 40 && code <= 47) || (code >= 100 && code <= 107)) {
      background = code;
    } else if (code == 49) {
      background = -1;
    }
    if (end == std::string::npos) return;
    start = end + 1;
  }
}

}  // namespace

bool TmuxSession::Available() { return RunCommand({"tmux", "-V"}).status == 0; }

TmuxSession::TmuxSession(int cols, int rows, const std::string& shellCommand)
    : cols_(cols), rows_(rows) {
  // The counter tells the sessions of one process apart, the pid those of test processes running
  // at once.
  static std::atomic<int> sessions{0};
  socket_ = "porlanka-test-" + std::to_string(getpid()) + "-" + std::to_string(sessions++);
  // Set when the tests themselves run inside tmux; the commands here must not take that session
  // for their own.
  unsetenv("TMUX");
  // One command line, its parts split by ";": remain-on-exit is on before the pane exists, so even
  // a command that ends at once leaves its screen behind.
  Tmux({"set-option", "-g", "status", "off", ";", "set-option", "-g", "remain-on-exit", "on", ";",
        "new-session", "-d", "-x", std::to_string(cols), "-y", std::to_string(rows),
        shellCommand});
  // Asked now, while the server runs, because the destructor needs the path after killing it.
  socketPath_ = Tmux({"display-message", "-p", "#{socket_path}"});
  if (!socketPath_.empty() && socketPath_.back() == '\n') socketPath_.pop_back();
}

// The server goes, and its socket file with it (tmux leaves that behind).
TmuxSession::~TmuxSession() {
  Tmux({"kill-server"});
  if (!socketPath_.empty()) unlink(socketPath_.c_str());
}

std::string TmuxSession::Tmux(std::vector<std::string> args) const {
  args.insert(args.begin(), {"tmux", "-L", socket_, "-f", "/dev/null"});
  return RunCommand(args).output;
}

void TmuxSession::SendKeys(const std::vector<std::string>& keys) const {
  std::vector<std::string> args{"send-keys", "-t", "0"};
  args.insert(args.end(), keys.begin(), keys.end());
  Tmux(args);
}

void TmuxSession::Resize(int cols, int rows) const {
  Tmux({"resize-window", "-x", std::to_string(cols), "-y", std::to_string(rows)});
  // Kept in step with the window, since StyledScreen and Text take their bounds from these.
  cols_ = cols;
  rows_ = rows;
}

std::vector<std::string> TmuxSession::Screen() const {
  const std::string captured = Tmux({"capture-pane", "-p"});
  std::vector<std::string> rows;
  std::size_t start = 0;
  for (std::size_t end; (end = captured.find('\n', start)) != std::string::npos; start = end + 1) {
    rows.push_back(captured.substr(start, end - start));
  }
  return rows;
}

std::vector<std::vector<TmuxSession::Cell>> TmuxSession::StyledScreen() const {
  const std::string captured = Tmux({"capture-pane", "-p", "-e"});
  std::vector<std::vector<Cell>> screen;
  std::vector<Cell> row;
  int foreground = -1, background = -1;  // tmux carries the colours over line ends
  for (std::size_t i = 0; i < captured.size();) {
    const char byte = captured[i];
    if (byte == '\x1b' && i + 1 < captured.size() && captured[i + 1] == '[') {
      // Looks for the letter that ends the sequence, starting past ESC and "[". A capture that
      // stops before it ends the parsing.
      const std::size_t final = captured.find_first_of("ABCDEFGHJKSTfmnsu", i + 2);
      if (final == std::string::npos) break;
      if (captured[final] == 'm') {
        // The parameters lie between "[" and the final letter: for "\x1b[31m" at 0, `final` is 4
        // and the two characters from 2 are "31".
        ApplySgr(captured.substr(i + 2, final - i - 2), foreground, background);
      }
      i = final + 1;
    } else if (byte == '\n') {
      // Fills the row up to the full width with default cells, whose `captured` is false.
      row.resize(static_cast<std::size_t>(cols_));
      screen.push_back(row);
      row.clear();
      ++i;
    } else {
      const std::size_t length = Utf8Length(static_cast<unsigned char>(byte));
      row.push_back(Cell{captured.substr(i, length), foreground, background, true});
      i += length;
    }
  }
  // Rows missing from the capture become blank ones, so rows 1 to rows_ can all be indexed.
  screen.resize(static_cast<std::size_t>(rows_), std::vector<Cell>(static_cast<std::size_t>(cols_)));
  return screen;
}

std::string TmuxSession::Text(int col, int row, int length) const {
  const auto screen = StyledScreen();
  std::string text;
  // Stops at the right edge: with 80 columns, 5 characters from column 79 give only 2.
  for (int c = col; c < col + length && c <= cols_; ++c) {
    text += screen[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(c - 1)].glyph;
  }
  return text;
}

bool TmuxSession::WaitForText(const std::string& text, int timeoutMs) const {
  return WaitUntil(
      [&] {
        for (const std::string& row : Screen()) {
          if (row.find(text) != std::string::npos) return true;
        }
        return false;
      },
      timeoutMs);
}

}  // namespace test_support
