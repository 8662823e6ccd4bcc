/* The least a program can do for the result step on a terminal: keys
 * without echo of the terminal's own, the prompt for the result file name,
 * each typed key echoed, and on Enter the file work that the program must
 * do (created or emptied for its use alone: opened, locked, then emptied),
 * the result rows on the terminal and in the file; then, on a key, the end:
 * the terminal's own colours and modes given back, and what was typed and
 * not read dropped, as the program drops it (the shell must not read it).
 * The program's echo, its result page after Enter and its end are measured
 * against it. */
#include <fcntl.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

static int Put(const char* bytes, size_t length) {
  return write(STDOUT_FILENO, bytes, length) == (ssize_t)length;
}
#define PUT(text) Put(text, sizeof text - 1)

int main(void) {
  struct termios saved, keys;
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return 1;
  keys = saved;
  keys.c_lflag &= ~(tcflag_t)(ICANON | ECHO);
  tcsetattr(STDIN_FILENO, TCSANOW, &keys);
  if (!PUT("\x1b[;30;47m\x1b[2J\x1b[1;32HPorlanka -- kiírás\r\nKimeneti fájl neve:")) return 1;

  char name[255];
  size_t length = 0;
  char key = 0;
  while (read(STDIN_FILENO, &key, 1) == 1 && key != '\r' && key != '\n') {
    if (length < sizeof name - 1) name[length++] = key;
    if (!Put(&key, 1)) return 1;
  }
  name[length] = '\0';
  if (!PUT("\r\n")) return 1;

  const int result = open(name, O_WRONLY | O_CREAT | O_NOCTTY, 0666);
  if (result < 0 || flock(result, LOCK_EX | LOCK_NB) != 0 || ftruncate(result, 0) != 0) return 5;
  if (!PUT("Db:2\r\n  1.:2\r\n  2.:1\r\nMaximális érték:7\r\n")) return 1;
  static const char kResult[] = "2\r\n2 1 \r\n7\r\n";
  if (write(result, kResult, sizeof kResult - 1) != sizeof kResult - 1 || close(result) != 0) return 5;

  if (read(STDIN_FILENO, &key, 1) < 0) key = 0;
  PUT("\x1b[0m");  /* SGR 0: the terminal's own colours */
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  tcflush(STDIN_FILENO, TCIFLUSH);
  return 0;
}
