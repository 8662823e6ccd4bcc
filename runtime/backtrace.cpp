#include "runtime/backtrace.h"

#include <charconv>
#include <cstring>

#include "runtime/platform/process.h"

namespace rt {
namespace {

// The build names the project's own files from the project folder
// ("Porlanka_V2/Porlanka_V2_DP.cpp"; "./Porlanka_V2/..." where binutils put
// the compile folder "." in front). System headers and libraries keep
// absolute names, or ones that climb out of their own folder.
constexpr char kProgramDir[] = "Porlanka_V2/";

// Appends to a fixed buffer, dropping what does not fit; never allocates.
class LineWriter {
 public:
  LineWriter(char* out, std::size_t size) : out_(out), size_(size) {}

  void Put(char c) {
    if (length_ < size_) out_[length_++] = c;
  }
  void Put(const char* text) { Put(text, std::strlen(text)); }
  void Put(const char* text, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) Put(text[i]);
  }
  void PutShownAddress(const void* address) {
    char digits[kShownAddressDigits];
    WriteShownAddress(address, digits);
    Put(digits, sizeof digits);
  }
  void PutDecimal(unsigned long value) {
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    Put(digits, static_cast<std::size_t>(end - digits));
  }
  std::size_t Length() const { return length_; }

 private:
  char* out_;
  std::size_t size_;
  std::size_t length_ = 0;
};

// Length of the identifier at `p` in a mangled name ("8Porlanka" → 8), 0 if none.
std::size_t ReadSourceNameLength(const char*& p) {
  std::size_t length = 0;
  while (*p >= '0' && *p <= '9') length = length * 10 + static_cast<std::size_t>(*p++ - '0');
  return length;
}

// The routine's own identifier inside an Itanium-mangled name: the last part
// of a nested name ("_ZN2rt7ReadKeyEv" → "ReadKey"), or the plain name.
void LastNamePart(const char* name, const char*& start, std::size_t& length) {
  start = name;
  length = std::strlen(name);
  if (std::strncmp(name, "_Z", 2) != 0) return;
  const char* p = name + 2;
  if (*p == 'L') ++p;  // internal linkage
  const bool nested = *p == 'N';
  if (nested) {
    ++p;
    while (*p == 'r' || *p == 'V' || *p == 'K') ++p;
  }
  do {
    const std::size_t partLength = ReadSourceNameLength(p);
    if (partLength == 0 || std::strlen(p) < partLength) return;
    start = p;
    length = partLength;
    p += partLength;
  } while (nested && *p >= '0' && *p <= '9');
}

}  // namespace

std::uint32_t ShownAddress(const void* address) { return platform::ModuleOffset(address); }

void WriteShownAddress(const void* address, char* out) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const std::uint32_t shown = ShownAddress(address);
  for (std::size_t i = 0; i < kShownAddressDigits; ++i) {
    out[i] = kDigits[(shown >> (4 * (kShownAddressDigits - 1 - i))) & 0xF];
  }
}

std::size_t ShownRoutineName(const char* linkageName, char* out, std::size_t size) {
  LineWriter writer(out, size);
  const char* start;
  std::size_t length;
  LastNamePart(linkageName, start, length);
  if (length == 4 && std::strncmp(start, "main", 4) == 0) {
    writer.Put("main");
    return writer.Length();
  }
  for (std::size_t i = 0; i < length; ++i) {
    const char c = start[i];
    writer.Put(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return writer.Length();
}

std::size_t ShownSourceFile(const char* path, char* out, std::size_t size) {
  if (std::strncmp(path, "./", 2) == 0) path += 2;
  if (path[0] == '\0' || path[0] == '/' || std::strncmp(path, "../", 3) == 0) return 0;

  // The program's folder is one below the project's: files beside it are
  // reached with "../".
  LineWriter writer(out, size);
  const std::size_t programLength = std::strlen(kProgramDir);
  const char* rest = path;
  if (std::strncmp(path, kProgramDir, programLength) == 0) {
    rest = path + programLength;
  } else {
    writer.Put("../");
  }
  const char* dot = std::strrchr(rest, '.');
  const char* slash = std::strrchr(rest, '/');
  const std::size_t restLength =
      dot != nullptr && (slash == nullptr || dot > slash) ? static_cast<std::size_t>(dot - rest)
                                                          : std::strlen(rest);
  writer.Put(rest, restLength);
  return writer.Length();
}

std::size_t FormatBacktraceLine(const void* address, AddressKind kind, char* out,
                                std::size_t size) {
  LineWriter writer(out, size);
  writer.Put("  $");
  writer.PutShownAddress(address);

  const auto* pc = static_cast<const unsigned char*>(address);
  if (kind == AddressKind::AfterCall) --pc;
  platform::CodePlace info;
  platform::LookUpCode(pc, info);

  char name[128];
  const std::size_t nameLength =
      info.routine != nullptr ? ShownRoutineName(info.routine, name, sizeof name) : 0;
  char file[256];
  const std::size_t fileLength =
      info.file != nullptr ? ShownSourceFile(info.file, file, sizeof file) : 0;

  if (nameLength > 0) {
    writer.Put("  ");
    writer.Put(name, nameLength);
  }
  if (fileLength > 0) {
    if (nameLength > 0) writer.Put(", ");
    if (info.line > 0) {
      writer.Put(" line ");
      writer.PutDecimal(static_cast<unsigned long>(info.line));
    }
    writer.Put(" of ");
    writer.Put(file, fileLength);
  }
  return writer.Length();
}

}  // namespace rt
