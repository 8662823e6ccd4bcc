/* The least a pause of 100 ms can be, seen from the terminal: a byte, the
 * sleep, a byte. The program's Delay(100) is measured against it. */
#include <time.h>
#include <unistd.h>

int main(void) {
  const struct timespec pause = {0, 100 * 1000 * 1000};
  if (write(STDOUT_FILENO, "a", 1) < 0) return 1;
  clock_nanosleep(CLOCK_MONOTONIC, 0, &pause, NULL);
  if (write(STDOUT_FILENO, "b", 1) < 0) return 1;
  return 0;
}
