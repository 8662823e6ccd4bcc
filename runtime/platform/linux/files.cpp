// The Windows-shaped file calls on Linux.
//
// Names: every backslash becomes a slash, and the CP852 bytes of a name are
// converted into UTF-8, the encoding of Linux file names, so that a name typed
// with "é" opens the file that a directory listing shows with "é".
//
// Exclusive use: a regular file is locked with a non-blocking exclusive flock
// right after the open, and then asked whether anyone else has it open at
// all: a write lease, taken and at once let go, is refused (EAGAIN) while
// any other open of the file exists, for reading or for writing. A file that
// someone else holds or has open is neither opened nor, for writing, emptied:
// the write open does not truncate, it empties the file only once both tests
// have passed. flock locks are advisory; they keep out every other open made
// through these calls, in this process or another. Where the system cannot
// tell (a lease needs the file's owner or CAP_LEASE, and a file system that
// knows leases), the lock alone decides.
//
// Handles are file descriptors, inheritable (no close-on-exec). A file opened
// here never gets a descriptor below 3, so that it cannot be mistaken for a
// standard handle.
//
// Error numbers: errno through the one table of them (errno_numbers.h), and
// what errno alone does not tell: ENOENT is 3 (path not found) when the
// directory that should hold the file is missing or no directory, a directory
// opened for reading is 5 (access denied), a write that moves no byte 29
// (write fault), a name too long for the UTF-8 buffer 206 (file name too long).
//
// A failed write is a failed call, never the end of the process: StartFiles
// ignores SIGPIPE (a pipe whose reader has gone: EPIPE) and SIGXFSZ (past
// the file size limit, ulimit -f: EFBIG) for the whole run, the console's
// own output included.
#include "runtime/platform/files.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bitset>
#include <cerrno>
#include <cstring>

#include "runtime/platform/cp852.h"
#include "runtime/platform/linux/signals.h"
#include "runtime/platform/linux/descriptors.h"
#include "runtime/platform/linux/errno_numbers.h"

namespace platform {

namespace {

using namespace linux_errors;

thread_local std::uint32_t lastError = 0;
ConsoleStream* attachedConsole = nullptr;
// The files opened by name that are the console's own device (/dev/tty,
// say), by descriptor: asked once at the open (which notes every file it
// opens, so a descriptor used again is asked anew), not at every read and
// write; a descriptor beyond these is asked each time.
std::bitset<256> consoleDevices;

// A UTF-8 name: 255 CP852 bytes take at most three bytes each.
constexpr std::size_t kPathSize = 1024;

// Converts a CP852 name with backslash separators into a Linux name.
bool ToLinuxName(const char* name, char (&path)[kPathSize]) {
  std::size_t length = 0;
  for (const char* p = name; *p != '\0'; ++p) {
    const Utf8Bytes utf8 =
        *p == '\\' ? Utf8Bytes{1, {'/', 0, 0}} : Cp852ToUtf8(static_cast<std::uint8_t>(*p));
    if (length + utf8.length >= kPathSize) return false;
    std::memcpy(path + length, utf8.bytes, utf8.length);
    length += utf8.length;
  }
  path[length] = '\0';
  return true;
}

// ENOENT means a missing file when the directory that should hold it exists,
// and a missing path otherwise.
std::uint32_t NumberForMissingName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr) return kFileNotFound;
  char parent[kPathSize];
  const std::size_t length = slash == path ? 1 : static_cast<std::size_t>(slash - path);
  std::memcpy(parent, path, length);
  parent[length] = '\0';
  struct stat status;
  const bool parentIsDirectory = stat(parent, &status) == 0 && S_ISDIR(status.st_mode);
  return parentIsDirectory ? kFileNotFound : kPathNotFound;
}

std::uint32_t NumberForOpenFailure(int errnoValue, const char* path) {
  return errnoValue == ENOENT ? NumberForMissingName(path) : NumberForErrno(errnoValue);
}

Handle Fail(std::uint32_t number) {
  lastError = number;
  return kNoHandle;
}

Handle CloseAndFail(int fd, std::uint32_t number) {
  close(fd);
  return Fail(number);
}

int OpenRetrying(const char* path, int flags) {
  return RetryInterrupted([&] { return open(path, flags, 0666); });
}

bool LockExclusive(int fd) {
  return RetryInterrupted([&] { return flock(fd, LOCK_EX | LOCK_NB); }) == 0;
}

// Whether another open of the file exists, as far as the system tells: a
// write lease is granted only to the file's one open. A break of the lease
// (someone opening the file in that instant) is signalled with SIGURG, which
// is ignored by default, instead of SIGIO, which would end the process.
bool OpenedElsewhere(int fd) {
  fcntl(fd, F_SETSIG, SIGURG);
  if (fcntl(fd, F_SETLEASE, F_WRLCK) == 0) {
    fcntl(fd, F_SETLEASE, F_UNLCK);
    return false;
  }
  return errno == EAGAIN;  // else (EACCES, EINVAL) the system cannot tell
}

void NoteConsoleDevice(Handle handle, bool device) {
  const auto slot = static_cast<std::size_t>(handle);
  if (handle >= 0 && slot < consoleDevices.size()) consoleDevices[slot] = device;
}

bool EmptyFile(int fd) {
  return RetryInterrupted([&] { return ftruncate(fd, 0); }) == 0;
}

// The console behind a standard handle or a file opened by name, or nullptr.
ConsoleStream* ConsoleBehind(Handle handle) {
  if (attachedConsole == nullptr || handle < 0) return nullptr;
  if (handle > 2) {
    const auto slot = static_cast<std::size_t>(handle);
    const bool device = slot < consoleDevices.size() ? consoleDevices[slot]
                                                     : attachedConsole->IsConsoleDevice(handle);
    return device ? attachedConsole : nullptr;
  }
  constexpr StdHandleKind kKinds[] = {StdHandleKind::Input, StdHandleKind::Output,
                                      StdHandleKind::Error};
  return attachedConsole->IsConsole(kKinds[handle]) ? attachedConsole : nullptr;
}

// Waits until a non-blocking descriptor is ready, as if it blocked.
void WaitUntilReady(Handle handle, short events) {
  pollfd entry{handle, events, 0};
  poll(&entry, 1, -1);
}

// Writes until every byte is out or the platform fails.
bool WriteEverything(Handle handle, const std::uint8_t* bytes, std::uint32_t size,
                     std::uint32_t* written) {
  std::size_t done = 0;
  const bool ok = WriteAll(handle, bytes, size, &done);
  *written = static_cast<std::uint32_t>(done);
  if (!ok) lastError = errno == 0 ? kWriteFault : NumberForErrno(errno);
  return ok;
}

}  // namespace

void StartFiles() {
  SetSignalAction(SIGPIPE, SIG_IGN);
  SetSignalAction(SIGXFSZ, SIG_IGN);
}

Handle OpenFile(const char* name, Access access) {
  char path[kPathSize];
  if (!ToLinuxName(name, path)) return Fail(kFileNameTooLong);
  const bool reading = access == Access::Read;
  const int flags = reading ? O_RDONLY | O_NOCTTY : O_WRONLY | O_CREAT | O_NOCTTY;
  const int opened = OpenRetrying(path, flags);
  if (opened < 0) return Fail(NumberForOpenFailure(errno, path));
  const int fd = AboveStandardHandles(opened, false);
  if (fd < 0) return Fail(NumberForErrno(errno));

  struct stat status;
  if (fstat(fd, &status) != 0) return CloseAndFail(fd, NumberForErrno(errno));
  if (S_ISDIR(status.st_mode)) return CloseAndFail(fd, kAccessDenied);
  if (S_ISREG(status.st_mode)) {
    if (!LockExclusive(fd)) return CloseAndFail(fd, NumberForErrno(errno));
    if (OpenedElsewhere(fd)) return CloseAndFail(fd, kSharingViolation);
    if (!reading && !EmptyFile(fd)) return CloseAndFail(fd, NumberForErrno(errno));
  }
  NoteConsoleDevice(fd, S_ISCHR(status.st_mode) && attachedConsole != nullptr &&
                            attachedConsole->IsConsoleDevice(fd));
  return fd;
}

bool ReadBytes(Handle handle, void* buffer, std::uint32_t size, std::uint32_t* got) {
  *got = 0;
  if (ConsoleStream* console = ConsoleBehind(handle)) {
    std::size_t count = 0;
    if (!console->ReadStandardInput(static_cast<std::uint8_t*>(buffer), size, &count)) {
      lastError = kGeneralFailure;
      return false;
    }
    *got = static_cast<std::uint32_t>(count);
    return true;
  }
  for (;;) {
    const ssize_t count = RetryInterrupted([&] { return read(handle, buffer, size); });
    if (count >= 0) {
      *got = static_cast<std::uint32_t>(count);
      return true;
    }
    if (errno != EAGAIN) {
      lastError = NumberForErrno(errno);
      return false;
    }
    WaitUntilReady(handle, POLLIN);
  }
}

bool WriteBytes(Handle handle, const void* buffer, std::uint32_t size, std::uint32_t* written) {
  *written = 0;
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  if (ConsoleStream* console = ConsoleBehind(handle)) {
    if (!console->WriteStandardOutput(bytes, size)) {
      lastError = kWriteFault;
      return false;
    }
    *written = size;
    return true;
  }
  return WriteEverything(handle, bytes, size, written);
}

bool CloseFile(Handle handle) {
  if (close(handle) == 0) return true;
  lastError = NumberForErrno(errno);
  return false;
}

Handle StandardHandle(StdHandleKind which) {
  switch (which) {
    case StdHandleKind::Input:
      return STDIN_FILENO;
    case StdHandleKind::Output:
      return STDOUT_FILENO;
    case StdHandleKind::Error:
      return STDERR_FILENO;
  }
  return kNoHandle;
}

FileType FileTypeOf(Handle handle) {
  if (ConsoleBehind(handle) != nullptr) return FileType::Char;
  struct stat status;
  if (fstat(handle, &status) != 0) {
    lastError = NumberForErrno(errno);
    return FileType::Unknown;
  }
  if (S_ISCHR(status.st_mode)) return FileType::Char;
  if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) return FileType::Pipe;
  return FileType::Disk;
}

std::uint32_t LastFileError() { return lastError; }

void SetLastFileError(std::uint32_t error) { lastError = error; }

void AttachConsoleStream(ConsoleStream* stream) { attachedConsole = stream; }

}  // namespace platform
