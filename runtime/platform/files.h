// The platform's file calls, shaped after the Windows calls the text layer
// is written against (OpenFile is CreateFileA with the text layer's flags,
// ReadBytes ReadFile, WriteBytes WriteFile, CloseFile CloseHandle,
// StandardHandle GetStdHandle, FileTypeOf GetFileType, LastFileError
// GetLastError): on Windows over the real ones (windows/files.cpp), on Linux
// over the system's (linux/files.cpp).
// Failures are reported by return value and LastFileError, which gives a
// platform error number (error_numbers.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

using Handle = std::int32_t;
constexpr Handle kNoHandle = -1;

enum class Access { Read, Write };
enum class StdHandleKind { Input, Output, Error };
enum class FileType { Unknown, Disk, Char, Pipe };

// Readies the file calls for the run, before any other: a write that the
// system refuses (a pipe nobody reads, a file past its size limit) then
// fails like any other write instead of ending the process.
void StartFiles();

// Opens `name` (a zero-terminated CP852 byte string whose separators are
// backslashes, as the text layer passes them) for exclusive use: for reading
// an existing file, or for writing a file that is created or emptied.
// Returns kNoHandle on failure.
Handle OpenFile(const char* name, Access access);

// Reads up to `size` bytes; *got is 0 at the end of the data.
bool ReadBytes(Handle handle, void* buffer, std::uint32_t size, std::uint32_t* got);

// Writes `size` bytes, continuing short writes; *written says how many went.
bool WriteBytes(Handle handle, const void* buffer, std::uint32_t size, std::uint32_t* written);

bool CloseFile(Handle handle);
Handle StandardHandle(StdHandleKind which);
FileType FileTypeOf(Handle handle);

std::uint32_t LastFileError();
void SetLastFileError(std::uint32_t error);

// A console that stands behind the standard handles when they are a console,
// and behind a file opened by name that is the console's device: reads and
// writes of those handles go through it, so that text written to
// standard output outside the console layer lands at the console's cursor in
// the console's own colour, and a read of standard input uses the console's
// own line mode.
class ConsoleStream {
 public:
  virtual ~ConsoleStream() = default;
  // Writes bytes as plain teletype text at the console's cursor.
  virtual bool WriteStandardOutput(const std::uint8_t* bytes, std::size_t size) = 0;
  // Reads bytes typed in the platform's own line mode; 0 at the end.
  virtual bool ReadStandardInput(std::uint8_t* bytes, std::size_t size, std::size_t* got) = 0;
  // Whether the standard handle is this console.
  virtual bool IsConsole(StdHandleKind which) const = 0;
  // Whether `handle`, a file opened by name, is this console's own device
  // (/dev/tty, say): it is then written and read as the standard handles
  // that are the console.
  virtual bool IsConsoleDevice(Handle /*handle*/) const { return false; }
};

// Attaches (or, with nullptr, detaches) the console behind the standard handles.
void AttachConsoleStream(ConsoleStream* stream);

}  // namespace platform
