#include "runtime/platform/linux/terminal/terminal_modes.h"

#include <sys/ioctl.h>

#include <cstring>

#include "runtime/platform/linux/signals.h"

namespace platform::terminal {

#if defined(__x86_64__) || defined(__i386__) || defined(__aarch64__) || defined(__arm__) || \
    defined(__riscv)

namespace {

// The kernel's own termios on these machines (asm-generic): the C library's
// without its speed fields, with the first 19 control characters.
struct KernelModes {
  tcflag_t c_iflag;
  tcflag_t c_oflag;
  tcflag_t c_cflag;
  tcflag_t c_lflag;
  cc_t c_line;
  cc_t c_cc[19];
};
static_assert(NCCS >= 19);

}  // namespace

bool SetModesNow(int fd, const termios& modes) {
  KernelModes kernel{};
  kernel.c_iflag = modes.c_iflag;
  kernel.c_oflag = modes.c_oflag;
  kernel.c_cflag = modes.c_cflag;
  kernel.c_lflag = modes.c_lflag;
  kernel.c_line = modes.c_line;
  std::memcpy(kernel.c_cc, modes.c_cc, sizeof kernel.c_cc);
  return RetryInterrupted([&] { return ioctl(fd, TCSETS, &kernel); }) == 0;  // TCSETS: TCSANOW
}

#else

// Elsewhere the kernel's termios has another layout: the C library's call.
bool SetModesNow(int fd, const termios& modes) {
  return RetryInterrupted([&] { return tcsetattr(fd, TCSANOW, &modes); }) == 0;
}

#endif

}  // namespace platform::terminal
