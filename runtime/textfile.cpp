// The text file operations: binding, opening and closing a handle, reading
// numbers, lines and line ends from its buffer, and putting texts, numbers,
// bytes and line ends into it. The hooks move the buffer to and from the
// platform (filedriver.cpp for files, the console layer for the console).
#include "runtime/textfile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "runtime/io_result.h"
#include "runtime/number.h"

namespace rt {

constinit thread_local std::uint16_t InOutRes = 0;

namespace {

constexpr std::uint16_t kBadMode = 102;
constexpr std::uint16_t kNotOpen = 103;
constexpr std::uint16_t kOpenForWriting = 104;
constexpr std::uint16_t kOpenForReading = 105;
constexpr std::uint16_t kBadNumber = 106;

constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kCtrlZ = 0x1A;
constexpr std::uint8_t kBlank = 0x20;
// Stands for the end of the data where a byte is expected.
constexpr int kEndOfData = -1;

constexpr std::size_t kMaxToken = 255;

bool IsOpen(const TextFile& f) { return f.mode == kModeInput || f.mode == kModeOutput; }

bool IsStandardHandle(platform::Handle handle) {
  const StandardHandles& standard = TheStandardHandles();
  return handle == standard.input || handle == standard.output || handle == standard.error;
}

void RunFlushHook(TextFile& f) {
  if (f.flushHook != nullptr) f.flushHook(f);
}

// --- Reading ----------------------------------------------------------------

void RefillIfUsedUp(TextFile& f) {
  if (f.bufPos >= f.bufEnd) f.transferHook(f);
}

// The byte at the position without a refill, or kEndOfData.
int Current(const TextFile& f) { return f.bufPos < f.bufEnd ? f.bufPtr[f.bufPos] : kEndOfData; }

// The byte at the position, refilling the buffer first when it is used up.
int Next(TextFile& f) {
  RefillIfUsedUp(f);
  return Current(f);
}

// The first step of every read: false when the read is to do nothing.
bool EnterRead(TextFile& f) {
  if (InOutRes != 0) return false;
  if (f.mode == kModeInput) {
    RefillIfUsedUp(f);
    return true;
  }
  InOutRes = f.mode == kModeOutput ? kOpenForWriting : kNotOpen;
  return false;
}

bool EndsData(int byte) { return byte == kEndOfData || byte == kCtrlZ; }

bool EndsLine(std::uint8_t byte) {
  return byte == kCarriageReturn || byte == kLineFeed || byte == kCtrlZ;
}

// Drops the bytes up to 0x20 before a token; returns the byte that stops it.
int SkipBlanks(TextFile& f) {
  int byte = Current(f);
  while (!EndsData(byte) && byte <= kBlank) {
    ++f.bufPos;
    byte = Next(f);
  }
  return byte;
}

// Takes the bytes above 0x20 that start at `byte`, at most 255 of them.
std::size_t CollectToken(TextFile& f, int byte, char (&token)[kMaxToken]) {
  std::size_t length = 0;
  while (byte > kBlank) {
    token[length++] = static_cast<char>(byte);
    ++f.bufPos;
    if (length == kMaxToken) break;
    byte = Next(f);
  }
  return length;
}

// --- Writing ----------------------------------------------------------------

// The first step of the writes: false, with the code set, unless open for
// output.
bool EnterWrite(TextFile& f) {
  if (f.mode == kModeOutput) return true;
  InOutRes = f.mode == kModeInput ? kOpenForReading : kNotOpen;
  return false;
}

// Puts bytes into the output buffer, sending it out each time it overflows.
void PutBytes(TextFile& f, const std::uint8_t* bytes, std::size_t count) {
  while (count > static_cast<std::size_t>(f.bufSize - f.bufPos)) {
    const auto room = static_cast<std::size_t>(f.bufSize - f.bufPos);
    std::memcpy(f.bufPtr + f.bufPos, bytes, room);
    f.bufPos += static_cast<std::int32_t>(room);
    bytes += room;
    count -= room;
    f.transferHook(f);
  }
  std::memcpy(f.bufPtr + f.bufPos, bytes, count);
  f.bufPos += static_cast<std::int32_t>(count);
}

constexpr std::array<std::uint8_t, kTextBufferSize> kBlanks = [] {
  std::array<std::uint8_t, kTextBufferSize> blanks{};
  blanks.fill(kBlank);
  return blanks;
}();

void PutBlanks(TextFile& f, std::int64_t count) {
  while (count > 0) {
    const std::int64_t part = std::min<std::int64_t>(count, kTextBufferSize);
    PutBytes(f, kBlanks.data(), static_cast<std::size_t>(part));
    count -= part;
  }
}

// The decimal form of a value: a minus for a negative one, then the digits
// of its magnitude.
std::string_view FormatDecimal(std::int32_t value, char (&out)[11]) {
  const char* end = std::to_chars(out, out + sizeof out, value).ptr;
  return {out, static_cast<std::size_t>(end - out)};
}

void Open(TextFile& f, std::int32_t mode) {
  if (InOutRes != 0) return;
  if (IsOpen(f)) {
    CloseText(f);
    if (InOutRes != 0) return;
  }
  if (f.mode != kModeClosed) {
    InOutRes = kBadMode;
    return;
  }
  f.mode = mode;
  f.bufPos = 0;
  f.bufEnd = 0;
  f.openHook(f);
  if (InOutRes != 0) f.mode = kModeClosed;
}

}  // namespace

// --- Binding, opening, closing -------------------------------------------

void BindName(TextFile& f, std::string_view name) {
  std::memset(&f, 0, sizeof f);
  f.handle = platform::kNoHandle;
  f.mode = kModeClosed;
  f.bufSize = kTextBufferSize;
  f.bufPtr = f.buffer;
  f.openHook = FileOpenHook;
  f.lineEnd[0] = 2;
  f.lineEnd[1] = kCarriageReturn;
  f.lineEnd[2] = kLineFeed;
  std::memcpy(f.name, name.data(), std::min(name.size(), sizeof f.name - 1));
}

void OpenForReading(TextFile& f) { Open(f, kModeInput); }

void OpenForWriting(TextFile& f) { Open(f, kModeOutput); }

void CloseText(TextFile& f) {
  if (InOutRes != 0) return;
  if (!IsOpen(f)) {
    InOutRes = kNotOpen;
    return;
  }
  if (f.mode == kModeOutput) f.transferHook(f);
  if (!IsStandardHandle(f.handle)) f.closeHook(f);
  f.mode = kModeClosed;
  f.bufPos = 0;
  f.bufEnd = 0;
}

std::uint16_t TakeIoCode() {
  const std::uint16_t code = InOutRes;
  InOutRes = 0;
  return code;
}

// --- Reading ----------------------------------------------------------------

std::int32_t ReadInteger(TextFile& f) {
  if (!EnterRead(f)) return 0;
  const int first = SkipBlanks(f);
  if (EndsData(first)) return 0;
  char token[kMaxToken];
  const std::size_t length = CollectToken(f, first, token);
  std::int32_t value = 0;
  if (!ConvertNumber({token, length}, value)) InOutRes = kBadNumber;
  return value;
}

Text ReadText(TextFile& f, std::int32_t maxLength) {
  Text result;
  if (!EnterRead(f)) return result;
  const auto largest = static_cast<std::size_t>(
      std::clamp<std::int32_t>(maxLength, 0, static_cast<std::int32_t>(Text::kMaxLength)));
  while (f.bufPos < f.bufEnd) {
    const std::size_t allowed = largest - result.length;
    const std::int32_t stop =
        std::min(f.bufEnd, f.bufPos + static_cast<std::int32_t>(allowed));
    std::int32_t at = f.bufPos;
    while (at < stop && !EndsLine(f.bufPtr[at])) ++at;
    result.Append({reinterpret_cast<const char*>(f.bufPtr + f.bufPos),
                   static_cast<std::size_t>(at - f.bufPos)});
    f.bufPos = at;
    if (at < f.bufEnd || result.length == largest) break;
    RefillIfUsedUp(f);
  }
  return result;
}

void SkipLine(TextFile& f) {
  if (!EnterRead(f)) return;
  int byte = Current(f);
  if (byte == kEndOfData) RunFlushHook(f);
  if (EndsData(byte)) return;
  for (;;) {
    ++f.bufPos;
    if (byte == kLineFeed) return;
    const int next = Next(f);
    if (next == kEndOfData) RunFlushHook(f);
    if (EndsData(next)) return;
    if (byte == kCarriageReturn) {
      if (next == kLineFeed) ++f.bufPos;
      return;
    }
    byte = next;
  }
}

// --- Writing ----------------------------------------------------------------

void WriteText(TextFile& f, std::string_view text, std::int32_t width) {
  if (InOutRes != 0 || !EnterWrite(f)) return;
  PutBlanks(f, static_cast<std::int64_t>(width) - static_cast<std::int64_t>(text.size()));
  PutBytes(f, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

void WriteInteger(TextFile& f, std::int32_t value, std::int32_t width) {
  if (InOutRes != 0) return;
  char digits[11];
  WriteText(f, FormatDecimal(value, digits), width);
}

void WriteByte(TextFile& f, std::uint8_t byte, std::int32_t width) {
  if (InOutRes != 0 || !EnterWrite(f)) return;
  PutBlanks(f, static_cast<std::int64_t>(width) - 1);
  if (f.bufPos >= f.bufSize) f.transferHook(f);
  f.bufPtr[f.bufPos++] = byte;
}

void EndWrite(TextFile& f) { RunFlushHook(f); }

void EndLine(TextFile& f) {
  if (InOutRes != 0 || !EnterWrite(f)) return;
  PutBytes(f, f.lineEnd + 1, f.lineEnd[0]);
  RunFlushHook(f);
}

}  // namespace rt
