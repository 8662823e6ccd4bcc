// A program in a pseudo-terminal of our own: the test plays the terminal,
// reading everything the program writes and answering or typing itself,
// and can read the terminal's modes (stty -g) before and after.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace test_support {

class PtySession {
 public:
  // Opens the pair (cols x rows); Start runs `argv` on it as a session
  // leader with the terminal as its controlling terminal and standard handles.
  PtySession(int cols = 80, int rows = 25);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  void Start(const std::vector<std::string>& argv);

  // Bytes as typed on the terminal (what the program writes meanwhile is
  // read, so that neither side waits for the other).
  void Type(std::string_view bytes);
  // Everything the program has written so far.
  const std::string& Output();
  // Reads until `text` has been written after position `from` of the output.
  bool WaitForOutput(std::string_view text, std::size_t from = 0, int timeoutMs = 10000);

  // The terminal's modes as `stty -g` prints them; as they were when the
  // program started (what every way out must give back).
  std::string Modes() const;
  const std::string& ModesAsFound() const { return modesAsFound_; }
  // Sets the terminal's modes from what `stty -g` printed (as a shell does
  // when it takes the terminal back).
  void SetModes(const std::string& modes) const;
  // How many typed bytes wait in the terminal, unread by anyone: a line
  // without its end too (the terminal leaves its line mode meanwhile).
  int PendingInput() const;

  // The terminal stops taking output (as a frozen link does, or Ctrl-S):
  // the program's writes wait until it takes output again.
  void FreezeOutput(bool frozen) const;
  // The terminal's output queue filled to the brim, as a link that stalls
  // leaves it: the program's writes take nothing until the test reads
  // again (Output, WaitForOutput), and what filled it comes first there.
  void StallOutput() const;
  // Whether the program left the terminal's open file, which a shell
  // shares with it, non-blocking.
  bool SharedFileNonBlocking() const;

  void Signal(int signal) const;
  pid_t Pid() const { return child_; }
  // The terminal goes away: its master side is closed (the kernel hangs up
  // the terminal and sends SIGHUP to its session leader).
  void HangUp();
  // Waits for the program to end; its wait status, or -1 at the timeout.
  int WaitForExit(int timeoutMs = 10000);
  // The CPU time (user and system) of the program that has ended, in ms.
  double CpuMs() const { return cpuMs_; }

 private:
  void Drain();

  int master_ = -1;
  int slave_ = -1;
  pid_t child_ = -1;
  int status_ = -1;
  double cpuMs_ = 0;
  std::string output_;
  std::string modesAsFound_;
};

}  // namespace test_support
