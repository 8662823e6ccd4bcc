/* A pause of the C baselines, slept the way the program sleeps its pauses:
 * to a deadline on the monotonic clock, taken where the pause begins, so
 * that the work done after it falls within the pause; the terminal watched
 * (where one is given) until a millisecond before the deadline, the rest
 * slept to the deadline itself with the least timer slack. */
#ifndef BENCH_LEAST_PAUSE_H
#define BENCH_LEAST_PAUSE_H

#include <poll.h>
#include <sys/prctl.h>
#include <time.h>

static inline struct timespec PauseDeadline(long ms) {
  struct timespec deadline;
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += ms / 1000;
  deadline.tv_nsec += ms % 1000 * 1000000L;
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000L;
  }
  return deadline;
}

/* `watched`: a descriptor to wait on meanwhile, or -1. */
static inline void PauseUntil(struct timespec deadline, int watched) {
  if (watched >= 0) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long left = (deadline.tv_sec - now.tv_sec) * 1000000000LL +
                           (deadline.tv_nsec - now.tv_nsec) - 1000000LL;
    if (left > 0) {
      const struct timespec wait = {(time_t)(left / 1000000000LL), (long)(left % 1000000000LL)};
      struct pollfd input = {watched, POLLIN, 0};
      ppoll(&input, 1, &wait, NULL);
    }
  }
  prctl(PR_SET_TIMERSLACK, 1UL);
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, NULL);
}

#endif
