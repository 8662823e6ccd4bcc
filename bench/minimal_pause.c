/* The least a pause of 100 ms can be, seen from the terminal: a byte, the
 * sleep (slept as the program sleeps its pauses, bench/least_pause.h), a
 * byte. The program's Delay(100) is measured against it. */
#include <unistd.h>

#include "bench/least_pause.h"

int main(void) {
  const struct timespec deadline = PauseDeadline(100);
  if (write(STDOUT_FILENO, "a", 1) < 0) return 1;
  PauseUntil(deadline, STDIN_FILENO);
  if (write(STDOUT_FILENO, "b", 1) < 0) return 1;
  return 0;
}
