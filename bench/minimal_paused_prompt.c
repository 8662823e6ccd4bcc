/* The least a program can do to ask for the data file name after the
 * reading page's pause: keys without echo, a sleep of 100 ms, the page's
 * colours, the screen cleared, the title and the prompt, then a wait for a
 * key. The whole program's time to its first prompt is measured against
 * it, both less the 100 ms: what the system adds to any pause (the late
 * wake-up, the terminal's first write after a quiet spell) then counts on
 * both sides, as it does for the whole run and for Delay(100). */
#include <termios.h>
#include <time.h>
#include <unistd.h>

int main(void) {
  static const char kPage[] =
      "\x1b[H\x1b[30;47m\x1b[2J"
      "                             Porlanka -- beolvasás\r\n"
      "Adatfájl-név:\x1b[0m";
  const struct timespec pause = {0, 100 * 1000 * 1000};
  struct termios saved, keys;
  const int terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    keys = saved;
    keys.c_lflag &= ~(tcflag_t)(ICANON | ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &keys);
  }
  clock_nanosleep(CLOCK_MONOTONIC, 0, &pause, NULL);
  if (write(STDOUT_FILENO, kPage, sizeof kPage - 1) < 0) return 1;
  char key;
  if (read(STDIN_FILENO, &key, 1) < 0) key = 0;
  if (terminal) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return 0;
}
