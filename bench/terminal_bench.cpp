// The terminal console's CPU time during a 5-second wait for a key, on a
// pseudo-terminal of 80 x 25. (What the whole program writes to its
// terminal is measured by output_bench.)
#include <pty.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "runtime/platform/linux/terminal/terminal_console.h"

namespace {

using platform::terminal::TerminalConsole;

constexpr double kWaitGoalMs = 5;   // CPU during the key wait
constexpr int kWaitSeconds = 5;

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
  MeasureKeyWait(console, master);
  return 0;
}
