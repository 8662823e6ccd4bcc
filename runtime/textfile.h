// Text files: the handle with its 256-byte buffer and four driver hooks, and
// the operations the program reads and writes with. Failures only leave a code
// in the I/O result (io_result.h); every operation but BindName, EndWrite and
// TakeIoCode does nothing while that code is non-zero.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/platform/files.h"
#include "runtime/text.h"

namespace rt {

// Modes. A handle that was never bound holds none of the three.
enum : std::int32_t {
  kModeClosed = 0xD7B0,
  kModeInput = 0xD7B1,
  kModeOutput = 0xD7B2,
};

constexpr std::int32_t kTextBufferSize = 256;

struct TextFile;
using TextHook = void (*)(TextFile&);

struct TextFile {
  platform::Handle handle;    // the open platform file; kNoHandle when none
  std::int32_t mode;          // kModeClosed, kModeInput, kModeOutput
  std::int32_t bufSize;       // always 256
  std::int32_t bufPos;        // input: next byte to take; output: bytes waiting
  std::int32_t bufEnd;        // input: valid bytes; 0 after a refill = data ended
  std::uint8_t* bufPtr;       // the handle's own buffer
  TextHook openHook;          // run by the opens; installs the other three
  TextHook transferHook;      // input: refill; output: write the waiting bytes
  TextHook flushHook;         // end of a write statement or line; may be null
  TextHook closeHook;         // releases the platform side
  std::uint8_t name[256];     // the bound name, zero-terminated
  std::uint8_t lineEnd[4];    // length byte, then CR LF
  std::uint8_t buffer[kTextBufferSize];
};

// --- Binding, opening, closing -------------------------------------------

void BindName(TextFile& f, std::string_view name);
void OpenForReading(TextFile& f);
void OpenForWriting(TextFile& f);
void CloseText(TextFile& f);

// Returns the I/O result and sets it to 0.
std::uint16_t TakeIoCode();

// The I/O result that a failed platform file call's error number (files.h)
// leaves: the device errors 19..31 as 150..162, a sharing violation, a lock
// or an existing file as access denied (5), every other number as it is.
std::uint16_t IoResultOfPlatformError(std::uint32_t number);

// --- Reading ----------------------------------------------------------------

std::int32_t ReadInteger(TextFile& f);
// Reads up to `maxLength` bytes (at most 255) of the current line; the line
// end stays unread.
Text ReadText(TextFile& f, std::int32_t maxLength);
void SkipLine(TextFile& f);

// --- Writing ----------------------------------------------------------------

void WriteText(TextFile& f, std::string_view text, std::int32_t width = 0);
void WriteInteger(TextFile& f, std::int32_t value, std::int32_t width = 0);
void WriteByte(TextFile& f, std::uint8_t byte, std::int32_t width = 0);
void EndWrite(TextFile& f);
void EndLine(TextFile& f);

// --- The driver for named files and the standard handles ----------------

// The open hook of named files; BindName installs it.
void FileOpenHook(TextFile& f);

// The process's standard handles, taken once at start-up.
struct StandardHandles {
  platform::Handle input;
  platform::Handle output;
  platform::Handle error;
};
const StandardHandles& TheStandardHandles();

// Start-up of the core: takes the standard handles and opens the plain
// standard output channel and the standard error channel on them. The I/O
// result is 0 afterwards.
void StartStandardChannels();

// The plain standard output channel (the error message and nothing else) and
// the standard error channel. Both open for output after start-up.
TextFile& PlainOutput();
TextFile& StandardError();

}  // namespace rt
