// The text layer's own driver: named files and the process's standard
// handles, reached through the platform's file calls; and the standard
// channels of the core that sit on those handles.
#include <cstdint>

#include "runtime/io_result.h"
#include "runtime/platform/error_numbers.h"
#include "runtime/textfile.h"

namespace rt {

namespace {

namespace errors = platform::errors;

constexpr std::uint16_t kWriteFailed = 101;
// The device errors, from write-protected medium on, become 150 on.
constexpr std::uint16_t kFirstDeviceErrorCode = 150;

StandardHandles standardHandles{platform::kNoHandle, platform::kNoHandle, platform::kNoHandle};
TextFile plainOutput;
TextFile standardError;

// The platform's error number as an I/O result; the platform's error store
// is cleared.
std::uint16_t MapPlatformError(std::uint32_t number) {
  platform::SetLastFileError(0);
  return IoResultOfPlatformError(number);
}

void FileRead(TextFile& f) {
  std::uint32_t got = 0;
  if (!platform::ReadBytes(f.handle, f.bufPtr, static_cast<std::uint32_t>(f.bufSize), &got)) {
    const std::uint32_t number = platform::LastFileError();
    if (number == errors::kBrokenPipe) {
      platform::SetLastFileError(0);
    } else {
      InOutRes = MapPlatformError(number);
    }
    got = 0;
  }
  f.bufEnd = static_cast<std::int32_t>(got);
  f.bufPos = 0;
}

// Bytes that do not go out are dropped with the buffer.
void FileWrite(TextFile& f) {
  if (f.bufPos == 0) return;
  const auto asked = static_cast<std::uint32_t>(f.bufPos);
  std::uint32_t written = 0;
  if (!platform::WriteBytes(f.handle, f.bufPtr, asked, &written)) {
    InOutRes = MapPlatformError(platform::LastFileError());
  }
  if (written != asked) InOutRes = kWriteFailed;
  f.bufPos = 0;
}

void FileClose(TextFile& f) {
  if (platform::FileTypeOf(f.handle) != platform::FileType::Char) {
    platform::CloseFile(f.handle);
  }
  f.handle = platform::kNoHandle;
}

// Output to a character device leaves at every write statement and line end.
void InstallFileHooks(TextFile& f) {
  f.closeHook = FileClose;
  f.flushHook = nullptr;
  if (f.mode == kModeInput) {
    f.transferHook = FileRead;
    return;
  }
  f.transferHook = FileWrite;
  if (InOutRes == 0 && platform::FileTypeOf(f.handle) == platform::FileType::Char) {
    f.flushHook = FileWrite;
  }
}

// Both the slash and the backslash separate directories; the platform calls
// take the backslash.
void UnifySeparators(TextFile& f) {
  for (std::uint8_t* p = f.name; *p != 0; ++p) {
    if (*p == '/') *p = '\\';
  }
}

platform::Handle OpenNamedFile(TextFile& f) {
  const platform::Access access =
      f.mode == kModeInput ? platform::Access::Read : platform::Access::Write;
  const platform::Handle handle =
      platform::OpenFile(reinterpret_cast<const char*>(f.name), access);
  if (handle == 0 || handle == platform::kNoHandle) {
    InOutRes = MapPlatformError(platform::LastFileError());
    return platform::kNoHandle;
  }
  return handle;
}

// The open hook of the standard error channel.
void StandardErrorOpenHook(TextFile& f) {
  f.handle = standardHandles.error;
  InstallFileHooks(f);
}

}  // namespace

std::uint16_t IoResultOfPlatformError(std::uint32_t number) {
  if (number >= errors::kWriteProtected && number <= errors::kGeneralFailure) {
    return static_cast<std::uint16_t>(kFirstDeviceErrorCode + (number - errors::kWriteProtected));
  }
  if (number == errors::kSharingViolation || number == errors::kDirectoryNotEmpty ||
      number == errors::kAlreadyExists) {
    return static_cast<std::uint16_t>(errors::kAccessDenied);
  }
  return static_cast<std::uint16_t>(number);
}

void FileOpenHook(TextFile& f) {
  UnifySeparators(f);
  if (f.name[0] == 0) {
    f.handle = f.mode == kModeInput ? standardHandles.input : standardHandles.output;
  } else {
    f.handle = OpenNamedFile(f);
  }
  InstallFileHooks(f);
}

const StandardHandles& TheStandardHandles() { return standardHandles; }

void StartStandardChannels() {
  platform::StartFiles();
  standardHandles.input = platform::StandardHandle(platform::StdHandleKind::Input);
  standardHandles.output = platform::StandardHandle(platform::StdHandleKind::Output);
  standardHandles.error = platform::StandardHandle(platform::StdHandleKind::Error);
  InOutRes = 0;
  BindName(plainOutput, "");
  OpenForWriting(plainOutput);
  BindName(standardError, "");
  standardError.openHook = StandardErrorOpenHook;
  OpenForWriting(standardError);
  InOutRes = 0;
}

TextFile& PlainOutput() { return plainOutput; }

TextFile& StandardError() { return standardError; }

}  // namespace rt
