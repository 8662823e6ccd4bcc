// The terminal console's costs, measured on a pseudo-terminal of 80 x 25:
//   - the bytes written for one full page (window, clear, title and rows,
//     each as the console layer's operations end, the typed name echoed key
//     by key) against the least that page can take: per row a cursor
//     placement and an erase, the visible characters, one colour change on
//     and one off;
//   - the CPU time spent during a 5-second wait for a key.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "runtime/platform/linux/terminal/cp852_glyphs.h"
#include "runtime/platform/linux/terminal/terminal_console.h"

namespace {

using platform::Point;
using platform::terminal::TerminalConsole;

constexpr double kPageGoal = 1.5;   // at most this many times the least
constexpr double kWaitGoalMs = 5;   // CPU during the key wait
constexpr int kWaitSeconds = 5;
constexpr std::uint8_t kPage = 0x70;

// Reads what the console wrote so far.
std::size_t Drain(int master) {
  std::size_t total = 0;
  char buffer[8192];
  for (;;) {
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, 20) <= 0) return total;
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) return total;
    total += static_cast<std::size_t>(got);
  }
}

// The page as the console layer draws it, one operation after another.
class PageWriter {
 public:
  explicit PageWriter(TerminalConsole& console) : console_(console) {}

  // A block write: the bytes at the cursor, CR and LF moving it.
  void Write(const std::string& text) {
    Point at = console_.Cursor();
    for (unsigned char byte : text) {
      if (byte == '\r') {
        at.col = 1;
      } else if (byte == '\n') {
        ++at.row;
      } else {
        console_.WriteCells(at, &byte, 1, kPage);
        ++at.col;
        rows_[at.row - 1] += static_cast<char>(byte);
      }
    }
    console_.SetCursor(at);
    console_.Flush();
  }

  void Clear() {
    console_.SetCursor({1, 1});  // Window
    console_.Flush();
    console_.FillRect({1, 1, 80, 25}, ' ', kPage);  // ClrScr
    console_.SetCursor({1, 1});
    console_.Flush();
  }

  // The least: per row a placement at its first character and an erase;
  // the characters from its first to its last non-blank; one colour change
  // on and one off.
  std::size_t Least() const {
    std::size_t least = std::strlen("\x1b[30;47m") + std::strlen("\x1b[0m");
    for (int row = 1; row <= 25; ++row) {
      const std::string& text = rows_[row - 1];
      const std::size_t first = text.find_first_not_of(' ');
      least += std::strlen("\x1b[K");
      least += std::snprintf(nullptr, 0, "\x1b[%d;%zuH", row, first == std::string::npos ? 1 : first + 1);
      if (first == std::string::npos) continue;
      const std::size_t last = text.find_last_not_of(' ');
      for (std::size_t i = first; i <= last; ++i) {
        least += platform::terminal::Utf8GlyphOf(static_cast<std::uint8_t>(text[i])).length;
      }
    }
    return least;
  }

 private:
  TerminalConsole& console_;
  std::string rows_[25];
};

void MeasurePage(TerminalConsole& console, int master) {
  Drain(master);  // the start-up query is not the page
  PageWriter page(console);
  page.Clear();
  const std::string title = "Porlanka -- beolvas\xA0s";
  page.Write(std::string(29, ' ') + title + "\r\n");
  page.Write("Adatf\xA0jl-n\x82v:");
  for (char key : std::string("adat.txt")) page.Write(std::string(1, key));  // the echo
  page.Write("\r\n");
  page.Write("N:3, H:5\r\n");
  page.Write("  1.:   2|  3\r\n");
  page.Write("  2.:   3|  4\r\n");
  page.Write("  3.:   4|  5\r\n");
  const std::size_t bytes = Drain(master);
  const std::size_t least = page.Least();
  const double ratio = static_cast<double>(bytes) / static_cast<double>(least);
  std::printf("terminal page bytes: %zu = %.2f x least %zu (goal %.2f x) %s\n", bytes, ratio,
              least, kPageGoal, ratio <= kPageGoal ? "PASS" : "MISS");
}

double ThreadCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

void MeasureKeyWait(TerminalConsole& console, int master) {
  std::thread typist([master] {
    std::this_thread::sleep_for(std::chrono::seconds(kWaitSeconds));
    [[maybe_unused]] const ssize_t written = write(master, "x", 1);
  });
  const double before = ThreadCpuMs();
  platform::InputEvent key;
  while (!console.TakeEvent(key)) console.WaitForInput();
  const double spent = ThreadCpuMs() - before;
  typist.join();
  std::printf("terminal key wait CPU in %d s: %.2f ms (goal %.0f ms) %s\n", kWaitSeconds, spent,
              kWaitGoalMs, spent < kWaitGoalMs ? "PASS" : "MISS");
}

}  // namespace

int main() {
  int master = -1, slave = -1;
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    std::perror("openpty");
    return 1;
  }
  static TerminalConsole console(slave, slave, {true, true, true});
  if (!console.Start()) return 1;
  MeasurePage(console, master);
  Drain(master);
  MeasureKeyWait(console, master);
  return 0;
}
