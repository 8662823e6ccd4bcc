/* The least a program can do to ask for the data file name on a terminal:
 * keys without echo, the page's colours, the screen cleared, the title and
 * the prompt, then a wait for a key. The whole program's start on a terminal
 * is measured against it.
 *
 * Built with PAUSE_MS (minimal_paused_prompt), it sleeps that long before
 * the page, as the reading page pauses: the program's time to its first
 * prompt is measured against that one, both less the pause, so that what
 * the system adds to any pause (the late wake-up, the terminal's first
 * write after a quiet spell) counts on both sides. */
#include <termios.h>
#include <time.h>
#include <unistd.h>

int main(void) {
  static const char kPage[] =
      "\x1b[H\x1b[30;47m\x1b[2J"
      "                             Porlanka -- beolvasás\r\n"
      "Adatfájl-név:\x1b[0m";
  struct termios saved, keys;
  const int terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    keys = saved;
    keys.c_lflag &= ~(tcflag_t)(ICANON | ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &keys);
  }
#ifdef PAUSE_MS
  const struct timespec pause = {0, PAUSE_MS * 1000L * 1000L};
  clock_nanosleep(CLOCK_MONOTONIC, 0, &pause, NULL);
#endif
  if (write(STDOUT_FILENO, kPage, sizeof kPage - 1) < 0) return 1;
  char key;
  if (read(STDIN_FILENO, &key, 1) < 0) key = 0;
  if (terminal) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return 0;
}
