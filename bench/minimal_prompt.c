/* The least a program can do to ask for the data file name on a terminal:
 * keys without echo, the page's colours, the screen cleared, the title and
 * the prompt, then a wait for a key. The whole program's start on a terminal
 * is measured against it. */
#include <termios.h>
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
  if (write(STDOUT_FILENO, kPage, sizeof kPage - 1) < 0) return 1;
  char key;
  if (read(STDIN_FILENO, &key, 1) < 0) key = 0;
  if (terminal) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return 0;
}
