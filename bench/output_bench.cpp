// What the real program writes to its terminal and how soon, measured
// through a pseudo-terminal of 80 x 25 that answers no query, while it is
// typed at like a user would (each key after the echo of the one before),
// in the example run; each figure against its baseline, measured in the
// same run:
//   - the bytes of the first screen, page 1 and page 2 against the least
//     those take (bench/page_least.h); the start-up query on a line of its
//     own (it asks, it draws nothing);
//   - the bytes per echoed key at a prompt, the first key of each left out,
//     and of the key that fills a row (the echo goes on in the next one),
//     against the least: the key's bytes, and CR LF after the row's last;
//   - page 1 against an ncurses program that draws the same page;
//   - the pause of Delay(100) before page 1: the program is traced at its
//     writes only (a seccomp filter stops it there and nowhere else), and the
//     pause is the time from the start of the write before it to the start
//     of the write after it (the tracer's own delays can only lengthen it);
//     against a C program's pause of 100 ms slept as the program sleeps it
//     and measured the same way, which shows what the system adds to it;
//   - key to echo at the name prompt, Enter at the result name to the first
//     byte of the result rows, and the last key to the end of the process,
//     against a C program that does the same work the least way
//     (bench/minimal_result.c), the two interleaved in random order.
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/page_least.h"

namespace {

using bench::Folder;
using bench::Median;
using bench::Terminal;
using bench::Verdict;

const char* const kProgram = PORLANKA_BINARY;
const char* const kNcursesPage = NCURSES_PAGE;
const char* const kMinimalPause = MINIMAL_PAUSE;
const char* const kMinimalResult = MINIMAL_RESULT;

constexpr double kLeastGoal = 1.03;     // at most this many times the least
constexpr double kKeyGoalBytes = 1;     // per echoed key: the key's own byte
constexpr double kWrapGoalBytes = 3;    // the key that fills a row: it and CR LF
constexpr double kNcursesGoal = 0.3;    // at most this many times ncurses' page
constexpr double kPauseGoalMs = 0.1;    // the median of Delay(100) at most this much later than a C sleep
constexpr double kEchoGoal = 1.10;      // key to echo, against the C echo
constexpr double kResultGoal = 1.3;     // Enter to the result rows, against the C program
constexpr double kEndGoal = 1.2;        // the last key to the end, against the C program
constexpr int kRounds = 101;            // of the timed figures
constexpr int kPauses = 21;
constexpr int kEchoInstances = 5;       // of each, at a prompt of its own
constexpr int kEchoKeysEach = 60;       // all within the prompt's row
constexpr int kEchoQuietMs = 5;
constexpr int kEndQuietMs = 10;         // after the last row: the program is at its key wait

const std::string kProbe = "\x1b[?u\x1b[>c\x1b[c";  // the console's start-up query
const std::string kDataPrompt = "Adatf\xC3\xA1jl-n\xC3\xA9v:";
constexpr int kDataPromptColumns = 13;

// In the child before its exec: a tracer is to see each write() and nothing
// else (the other system calls run untraced, at full speed).
void StopAtEachWrite() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_write, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
  prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
  prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program);
}

// The terminal type and locale of a usual terminal, for the ncurses page too.
void PlainStart() {
  setenv("TERM", "xterm-256color", 1);
  setenv("LANG", "C.UTF-8", 1);
}

void TracedStart() {
  PlainStart();
  StopAtEachWrite();
}

// Runs the traced program (stopped at its exec) through its first `writes`
// writes to the terminal; the longest time between the starts of two.
double LongestPauseBetweenWrites(pid_t child, int writes) {
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) return -1;
  ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESECCOMP | PTRACE_O_EXITKILL);
  double longest = 0, lastWrite = -1;
  for (int seen = 0; seen < writes;) {
    if (ptrace(PTRACE_CONT, child, nullptr, nullptr) != 0) return -1;
    if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) return -1;
    if (status >> 8 != (SIGTRAP | (PTRACE_EVENT_SECCOMP << 8))) continue;
    const double now = bench::NowMs();
    __ptrace_syscall_info info{};
    ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info);
    if (info.seccomp.args[0] != STDOUT_FILENO) continue;
    if (lastWrite >= 0) longest = std::max(longest, now - lastWrite);
    lastWrite = now;
    ++seen;
  }
  return longest;
}

// The pause between a program's first `writes` writes, traced; the
// program is killed then.
double TracedPause(const char* path, const Folder& folder, int writes) {
  Terminal terminal(path, folder, TracedStart);
  return LongestPauseBetweenWrites(terminal.Child(), writes);
}

std::size_t WithoutProbe(const std::string& bytes) {
  return bytes.size() - (bytes.rfind(kProbe, 0) == 0 ? kProbe.size() : 0);
}

// The figures of one example run, or of the C program's result step.
struct Round {
  bool ok = false;
  std::size_t probe = 0, firstScreen = 0, page1 = 0, page2 = 0;
  std::vector<std::size_t> keyCosts;  // steady state: the first key of each prompt left out
  double resultMs = -1;               // Enter at the result name to the first result row
  double endMs = -1;                  // the last key to the end of the process
};

void AddSteadyKeys(Round& round, const std::vector<std::size_t>& costs) {
  round.keyCosts.insert(round.keyCosts.end(), costs.begin() + 1, costs.end());
}

// At the result name prompt: the name typed, then Enter timed to the first
// result row, then the last key timed to the end.
bool FinishResultStep(Terminal& terminal, std::size_t from, Round& round) {
  AddSteadyKeys(round, terminal.TypeEchoed("eredm.txt", kEchoQuietMs));
  const std::size_t beforeEnter = terminal.Output().size();
  const double enter = terminal.Type("\r");
  if (!terminal.WaitFor(":7", from, kEndQuietMs)) return false;
  const std::size_t rows = terminal.Output().find("Db:", beforeEnter);
  if (rows == std::string::npos) return false;
  round.resultMs = terminal.CameMs(rows) - enter;
  round.endMs = terminal.EndAfter("y");
  return round.endMs >= 0;
}

Round RunProgram(const Folder& folder) {
  unlink(folder.Path("eredm.txt").c_str());
  Round round;
  Terminal terminal(kProgram, folder, PlainStart);
  if (!terminal.WaitFor(kDataPrompt, 0)) return round;
  round.probe = terminal.Output().size() - WithoutProbe(terminal.Output());
  round.firstScreen = WithoutProbe(terminal.Output());
  AddSteadyKeys(round, terminal.TypeEchoed("adat.txt", kEchoQuietMs));
  terminal.Type("\r");
  if (!terminal.WaitFor("4|  5", 0)) return round;
  round.page1 = WithoutProbe(terminal.Output());

  const std::size_t page2Start = terminal.Output().size();
  terminal.Type("x");
  if (!terminal.WaitFor("neve:", page2Start)) return round;
  if (!FinishResultStep(terminal, page2Start, round)) return round;
  round.page2 = terminal.Output().size() - page2Start;
  round.ok = bench::ReadWholeFile(folder.Path("eredm.txt")) == bench::kResult;
  return round;
}

Round RunMinimalResult(const Folder& folder) {
  unlink(folder.Path("eredm.txt").c_str());
  Round round;
  Terminal terminal(kMinimalResult, folder, PlainStart);
  if (!terminal.WaitFor("neve:", 0)) return round;
  round.ok = FinishResultStep(terminal, 0, round) &&
             bench::ReadWholeFile(folder.Path("eredm.txt")) == bench::kResult;
  return round;
}

// The ncurses page: its bytes from its start until the page stands.
std::size_t RunNcursesPage(const Folder& folder) {
  Terminal terminal(kNcursesPage, folder, PlainStart);
  if (!terminal.WaitFor("n\xC3\xA9v:", 0)) return 0;
  terminal.TypeEchoed("adat.txt", kEchoQuietMs);
  terminal.Type("\r");
  if (!terminal.WaitForMore(Terminal::kQuietMs)) return 0;
  const std::size_t bytes = terminal.Output().size();
  terminal.EndAfter("y");
  return bytes;
}

// The bytes of the echo of the key typed into the prompt row's last column.
std::size_t WrapCost(const Folder& folder) {
  Terminal terminal(kProgram, folder, PlainStart);
  if (!terminal.WaitFor(kDataPrompt, 0)) return 0;
  const int toLastColumn = bench::kPageColumns - kDataPromptColumns;
  const std::vector<std::size_t> costs =
      terminal.TypeEchoed(std::string(static_cast<std::size_t>(toLastColumn + 3), 'a'), kEchoQuietMs);
  return costs[static_cast<std::size_t>(toLastColumn - 1)];
}

// Key to echo at a prompt: the program and the C program at their prompts
// side by side, typed at in turns, which first drawn at random each time.
void MeasureEcho(const Folder& folder) {
  std::vector<double> program, minimal;
  bool ok = true;
  for (int i = 0; i < kEchoInstances; ++i) {
    Terminal mine(kProgram, folder, PlainStart);
    Terminal least(kMinimalResult, folder, PlainStart);
    ok = ok && mine.WaitFor(kDataPrompt, 0) && least.WaitFor("neve:", 0);
    if (!ok) break;
    int typed = 0;
    bench::Interleaved(
        kEchoKeysEach,
        {[&] { program.push_back(mine.TimeToEcho(static_cast<char>('a' + typed % 26))); },
         [&] { minimal.push_back(least.TimeToEcho(static_cast<char>('a' + typed++ % 26))); }});
  }
  ok = ok && *std::min_element(program.begin(), program.end()) >= 0 &&
       *std::min_element(minimal.begin(), minimal.end()) >= 0;
  const double ratio = Median(program) / Median(minimal);
  std::printf("key to echo at the name prompt, median of %zu keys: %.3f ms = %.2f x a raw-mode C "
              "echo %.3f ms (goal %.2f x) %s%s\n",
              program.size(), Median(program), ratio, Median(minimal), kEchoGoal,
              Verdict(ok && ratio <= kEchoGoal), ok ? "" : " (a key had no echo)");
}

double MedianOf(const std::vector<std::size_t>& values) {
  return Median(std::vector<double>(values.begin(), values.end()));
}

void PrintLeast(const char* name, double bytes, std::size_t least) {
  const double ratio = bytes / static_cast<double>(least);
  std::printf("%s: %.0f B = %.3f x least %zu B (goal %.2f x) %s\n", name, bytes, ratio, least,
              kLeastGoal, Verdict(bytes > 0 && ratio <= kLeastGoal));
}

void PrintTime(const char* name, const std::vector<double>& program, const std::vector<double>& minimal,
               double goal, bool ok) {
  const double ratio = Median(program) / Median(minimal);
  std::printf("%s, median of %zu: %.3f ms = %.2f x minimal C %.3f ms (goal %.2f x) %s%s\n", name,
              program.size(), Median(program), ratio, Median(minimal), goal,
              Verdict(ok && ratio <= goal), ok ? "" : " (a run did not end well)");
}

void MeasurePages(const Folder& folder) {
  std::vector<std::size_t> probes, firstScreens, pages1, pages2, keys;
  std::vector<double> results, minimalResults, ends, minimalEnds;
  bool ok = true;
  RunProgram(folder);  // warm the caches
  RunMinimalResult(folder);
  bench::Interleaved(
      kRounds,
      {[&] {
        const Round run = RunProgram(folder);
        ok = ok && run.ok;
        probes.push_back(run.probe);
        firstScreens.push_back(run.firstScreen);
        pages1.push_back(run.page1);
        pages2.push_back(run.page2);
        keys.insert(keys.end(), run.keyCosts.begin(), run.keyCosts.end());
        results.push_back(run.resultMs);
        ends.push_back(run.endMs);
      },
      [&] {
        const Round least = RunMinimalResult(folder);
        ok = ok && least.ok;
        minimalResults.push_back(least.resultMs);
        minimalEnds.push_back(least.endMs);
      }});
  if (!ok) std::printf("(a run did not end well: the figures are not to be trusted)\n");

  std::printf("start-up query (asks, draws nothing; not in the first screen): %.0f B\n", MedianOf(probes));
  const bench::Page reading = bench::ReadingPage();
  PrintLeast("first screen bytes", MedianOf(firstScreens), bench::LeastBytes(bench::FirstScreen()).size());
  PrintLeast("page 1 bytes", MedianOf(pages1), bench::LeastBytes(reading).size());
  PrintLeast("page 2 bytes", MedianOf(pages2), bench::LeastBytes(bench::ResultPage(), &reading).size());

  double keyBytes = 0;
  for (std::size_t cost : keys) keyBytes += static_cast<double>(cost);
  keyBytes /= static_cast<double>(std::max<std::size_t>(keys.size(), 1));
  std::printf("bytes per echoed key at a prompt: %.2f B (goal %.0f B) %s\n", keyBytes, kKeyGoalBytes,
              Verdict(!keys.empty() && keyBytes <= kKeyGoalBytes));
  const std::size_t wrap = WrapCost(folder);
  std::printf("bytes of the echoed key that fills a row (the key, CR LF): %zu B (goal %.0f B) %s\n", wrap,
              kWrapGoalBytes, Verdict(wrap > 0 && static_cast<double>(wrap) <= kWrapGoalBytes));

  std::vector<std::size_t> ncurses;
  for (int i = 0; i < 3; ++i) ncurses.push_back(RunNcursesPage(folder));
  const double againstNcurses = MedianOf(pages1) / MedianOf(ncurses);
  std::printf("page 1 bytes against ncurses: %.0f B = %.2f x ncurses %.0f B (goal %.2f x) %s\n",
              MedianOf(pages1), againstNcurses, MedianOf(ncurses), kNcursesGoal,
              Verdict(MedianOf(pages1) > 0 && againstNcurses <= kNcursesGoal));

  PrintTime("Enter at the result name to the first result row", results, minimalResults, kResultGoal,
            ok);
  PrintTime("end after the last key, the terminal silent", ends, minimalEnds, kEndGoal, ok);
}

void MeasurePause(const Folder& folder) {
  std::vector<double> pauses, minimalPauses;
  bench::Interleaved(
      kPauses, {[&] { pauses.push_back(TracedPause(kProgram, folder, 3)); },  // the query, the clear
                [&] { minimalPauses.push_back(TracedPause(kMinimalPause, folder, 2)); }});
  // What the system adds to any sleep (waking, the tracer) shows in the C
  // program's; the program's pause is judged by what it adds beyond that.
  // A pause that ends nearer its 100 ms than the C sleep is no fault; one
  // that ends early is.
  const double pause = Median(pauses);
  const double cSleep = Median(minimalPauses);
  const double ownLateness = pause - cSleep;
  std::printf("Delay(100) as measured, median of %zu: %.3f ms = the same sleep in C %.3f ms %+.3f ms "
              "(goal at least 100 ms, at most %+.1f ms) %s\n",
              pauses.size(), pause, cSleep, ownLateness, kPauseGoalMs,
              Verdict(pause >= 100 && ownLateness <= kPauseGoalMs));
}

}  // namespace

int main() {
  const Folder folder;
  MeasurePages(folder);
  std::fflush(stdout);
  MeasureEcho(folder);
  std::fflush(stdout);
  MeasurePause(folder);
  return 0;
}
