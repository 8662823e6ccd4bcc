/* The least a program can do to ask for the data file name on a terminal:
 * keys without echo, then the first screen in its least bytes (the page
 * colours, the screen cleared, the title and the prompt), then a wait for
 * a key. The whole program's start on a terminal is measured against it.
 *
 * Built with PAUSE_MS (minimal_paused_prompt), it pauses that long before
 * the page as the program's reading page does, and the way the program
 * does (bench/least_pause.h), its work placed as the program's: the
 * terminal's modes set at the pause's start (the program takes the
 * terminal at its first drawing or wait, which is its first page's
 * pause), the terminal watched within it. Both are
 * measured less the pause, so that what the system adds to a pause counts
 * on both sides alike. */
#include <termios.h>
#include <unistd.h>

#include "bench/least_pause.h"

int main(void) {
  static const char kPage[] =
      "\x1b[;30;47m\x1b[2J\x1b[1;30H"
      "Porlanka -- beolvasás\r\n"
      "Adatfájl-név:";
  struct termios saved, keys;
  const int terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
#ifdef PAUSE_MS
  const struct timespec deadline = PauseDeadline(PAUSE_MS);
#endif
  if (terminal) {
    keys = saved;
    keys.c_lflag &= ~(tcflag_t)(ICANON | ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &keys);
  }
#ifdef PAUSE_MS
  PauseUntil(deadline, STDIN_FILENO);
#endif
  if (write(STDOUT_FILENO, kPage, sizeof kPage - 1) < 0) return 1;
  char key;
  if (read(STDIN_FILENO, &key, 1) < 0) key = 0;
  if (terminal) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return 0;
}
