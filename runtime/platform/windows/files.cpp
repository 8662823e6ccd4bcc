// The file calls on Windows: the real ones.
//
// Names: the console gives CP852 bytes, while CreateFileA would read a name
// in the system's ANSI code page, so a name with "é" would open another
// file. The name is converted from CP852 to UTF-16 and opened with
// CreateFileW; the flags are those of the text layer's open: share mode 0
// (exclusive use), an inheritable handle, OPEN_EXISTING for reading and
// CREATE_ALWAYS for writing, FILE_ATTRIBUTE_NORMAL, no template.
//
// Error numbers are Windows' own (GetLastError), which the platform's names
// for them (error_numbers.h) are checked against.
//
// A platform handle is 32 bits wide: Windows' kernel handles are 32-bit
// values sign-extended into the pointer, so the conversion is lossless.
#include "runtime/platform/files.h"

#include <windows.h>

#include "runtime/platform/cp852.h"
#include "runtime/platform/error_numbers.h"

namespace platform {

namespace {

// The platform error numbers are Windows' own.
static_assert(errors::kFileNotFound == ERROR_FILE_NOT_FOUND);
static_assert(errors::kPathNotFound == ERROR_PATH_NOT_FOUND);
static_assert(errors::kTooManyOpenFiles == ERROR_TOO_MANY_OPEN_FILES);
static_assert(errors::kAccessDenied == ERROR_ACCESS_DENIED);
static_assert(errors::kInvalidHandle == ERROR_INVALID_HANDLE);
static_assert(errors::kNotEnoughMemory == ERROR_NOT_ENOUGH_MEMORY);
static_assert(errors::kWriteProtected == ERROR_WRITE_PROTECT);
static_assert(errors::kDeviceNotReady == ERROR_NOT_READY);
static_assert(errors::kWriteFault == ERROR_WRITE_FAULT);
static_assert(errors::kReadFault == ERROR_READ_FAULT);
static_assert(errors::kGeneralFailure == ERROR_GEN_FAILURE);
static_assert(errors::kSharingViolation == ERROR_SHARING_VIOLATION);
static_assert(errors::kInvalidParameter == ERROR_INVALID_PARAMETER);
static_assert(errors::kBrokenPipe == ERROR_BROKEN_PIPE);
static_assert(errors::kDiskFull == ERROR_DISK_FULL);
static_assert(errors::kDirectoryNotEmpty == ERROR_DIR_NOT_EMPTY);
static_assert(errors::kBusy == ERROR_BUSY);
static_assert(errors::kAlreadyExists == ERROR_ALREADY_EXISTS);
static_assert(errors::kFileNameTooLong == ERROR_FILENAME_EXCED_RANGE);
static_assert(errors::kFileTooLarge == ERROR_FILE_TOO_LARGE);
static_assert(errors::kCannotResolveName == ERROR_CANT_RESOLVE_FILENAME);

ConsoleStream* attachedConsole = nullptr;

HANDLE ToWindows(Handle handle) {
  return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(handle));
}

Handle FromWindows(HANDLE handle) {
  return static_cast<Handle>(reinterpret_cast<std::intptr_t>(handle));
}

// A CP852 name of at most 255 bytes, as UTF-16; the code page lies wholly in
// the Basic Multilingual Plane, so each byte is one UTF-16 unit.
constexpr std::size_t kNameSize = 1024;

bool ToWideName(const char* name, wchar_t (&wide)[kNameSize]) {
  std::size_t length = 0;
  for (const char* p = name; *p != '\0'; ++p) {
    if (length + 1 >= kNameSize) return false;
    wide[length++] = static_cast<wchar_t>(Cp852ToUnicode(static_cast<std::uint8_t>(*p)));
  }
  wide[length] = L'\0';
  return true;
}

// The console behind a standard handle, or nullptr.
ConsoleStream* ConsoleBehind(Handle handle) {
  if (attachedConsole == nullptr || handle == kNoHandle || handle == 0) return nullptr;
  constexpr StdHandleKind kKinds[] = {StdHandleKind::Input, StdHandleKind::Output,
                                      StdHandleKind::Error};
  for (StdHandleKind kind : kKinds) {
    if (StandardHandle(kind) == handle) {
      return attachedConsole->IsConsole(kind) ? attachedConsole : nullptr;
    }
  }
  return nullptr;
}

}  // namespace

// Windows ends no process for a refused write.
void StartFiles() {}

Handle OpenFile(const char* name, Access access) {
  wchar_t wide[kNameSize];
  if (!ToWideName(name, wide)) {
    ::SetLastError(errors::kFileNameTooLong);
    return kNoHandle;
  }
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const bool reading = access == Access::Read;
  const HANDLE handle = ::CreateFileW(wide, reading ? GENERIC_READ : GENERIC_WRITE, 0, &inheritable,
                                      reading ? OPEN_EXISTING : CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  return handle == INVALID_HANDLE_VALUE ? kNoHandle : FromWindows(handle);
}

bool ReadBytes(Handle handle, void* buffer, std::uint32_t size, std::uint32_t* got) {
  *got = 0;
  if (ConsoleStream* console = ConsoleBehind(handle)) {
    std::size_t count = 0;
    if (!console->ReadStandardInput(static_cast<std::uint8_t*>(buffer), size, &count)) {
      return false;
    }
    *got = static_cast<std::uint32_t>(count);
    return true;
  }
  DWORD count = 0;
  const bool ok = ::ReadFile(ToWindows(handle), buffer, size, &count, nullptr) != 0;
  *got = count;
  return ok;
}

bool WriteBytes(Handle handle, const void* buffer, std::uint32_t size, std::uint32_t* written) {
  *written = 0;
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  if (ConsoleStream* console = ConsoleBehind(handle)) {
    if (!console->WriteStandardOutput(bytes, size)) return false;
    *written = size;
    return true;
  }
  // A pipe may take fewer bytes than asked; the rest follows.
  while (*written < size) {
    DWORD count = 0;
    if (!::WriteFile(ToWindows(handle), bytes + *written, size - *written, &count, nullptr)) {
      return false;
    }
    if (count == 0) {
      ::SetLastError(errors::kWriteFault);
      return false;
    }
    *written += count;
  }
  return true;
}

bool CloseFile(Handle handle) { return ::CloseHandle(ToWindows(handle)) != 0; }

Handle StandardHandle(StdHandleKind which) {
  switch (which) {
    case StdHandleKind::Input:
      return FromWindows(::GetStdHandle(STD_INPUT_HANDLE));
    case StdHandleKind::Output:
      return FromWindows(::GetStdHandle(STD_OUTPUT_HANDLE));
    case StdHandleKind::Error:
      return FromWindows(::GetStdHandle(STD_ERROR_HANDLE));
  }
  return kNoHandle;
}

FileType FileTypeOf(Handle handle) {
  if (ConsoleBehind(handle) != nullptr) return FileType::Char;
  switch (::GetFileType(ToWindows(handle))) {
    case FILE_TYPE_DISK:
      return FileType::Disk;
    case FILE_TYPE_CHAR:
      return FileType::Char;
    case FILE_TYPE_PIPE:
      return FileType::Pipe;
    default:
      return FileType::Unknown;
  }
}

std::uint32_t LastFileError() { return ::GetLastError(); }

void SetLastFileError(std::uint32_t error) { ::SetLastError(error); }

void AttachConsoleStream(ConsoleStream* stream) { attachedConsole = stream; }

}  // namespace platform
