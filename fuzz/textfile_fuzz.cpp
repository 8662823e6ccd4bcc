// Feeds arbitrary bytes as the data of a text file through ReadInteger,
// ReadText and SkipLine, and compares every result with a plain model that
// reads the same bytes from one flat array.
//
// Input: byte 0 chooses how many bytes each refill delivers (1 to 256), so
// that tokens and line ends meet the refill boundary everywhere; byte 1 is
// the order of the reads, two bits per read, repeated; the rest is the data.
// The handle's buffer is a heap block of exactly 256 bytes, so a read outside
// it is caught by the address sanitizer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "runtime/io_result.h"
#include "runtime/number.h"
#include "runtime/textfile.h"

namespace {

constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kCtrlZ = 0x1A;

// The data behind the memory-backed handle.
struct Source {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t served = 0;
  std::size_t chunk = 256;
  int flushes = 0;
};
Source source;

void MemoryRefill(rt::TextFile& f) {
  const std::size_t count = std::min(source.chunk, source.size - source.served);
  std::memcpy(f.bufPtr, source.data + source.served, count);
  source.served += count;
  f.bufEnd = static_cast<std::int32_t>(count);
  f.bufPos = 0;
}

void CountFlush(rt::TextFile&) { ++source.flushes; }

void NoClose(rt::TextFile& f) { f.handle = platform::kNoHandle; }

void MemoryOpen(rt::TextFile& f) {
  f.transferHook = MemoryRefill;
  f.flushHook = CountFlush;
  f.closeHook = NoClose;
}

// The reads as rules over one flat array.
struct Model {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  int flushes = 0;

  bool Ended() const { return at >= size || data[at] == kCtrlZ; }

  std::int32_t ReadInteger(std::uint16_t& code) {
    while (!Ended() && data[at] <= 0x20) ++at;
    if (Ended()) return 0;
    const std::size_t start = at;
    while (at < size && data[at] > 0x20 && at - start < 255) ++at;
    std::int32_t value = 0;
    if (!rt::ConvertNumber({reinterpret_cast<const char*>(data + start), at - start}, value)) {
      code = 106;
    }
    return value;
  }

  std::string_view ReadText(std::size_t largest) {
    const std::size_t start = at;
    while (at < size && at - start < largest && data[at] != kCarriageReturn &&
           data[at] != kLineFeed && data[at] != kCtrlZ) {
      ++at;
    }
    return {reinterpret_cast<const char*>(data + start), at - start};
  }

  void SkipLine() {
    if (at >= size) ++flushes;
    if (Ended()) return;
    for (;;) {
      const std::uint8_t taken = data[at++];
      if (taken == kLineFeed) return;
      if (at >= size) ++flushes;
      if (Ended()) return;
      if (taken == kCarriageReturn) {
        if (data[at] == kLineFeed) ++at;
        return;
      }
    }
  }
};

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// The handle's state and position agree with the model's.
void CheckPosition(const rt::TextFile& f, const Model& model) {
  Check(f.bufPtr != f.buffer);
  Check(0 <= f.bufPos && f.bufPos <= f.bufEnd && f.bufEnd <= rt::kTextBufferSize);
  const std::size_t taken = source.served - static_cast<std::size_t>(f.bufEnd - f.bufPos);
  Check(taken == model.at);
  Check(source.flushes == model.flushes);
}

void RunRead(int kind, std::size_t step, rt::TextFile& f, Model& model) {
  switch (kind) {
    case 0: {
      const std::int32_t value = rt::ReadInteger(f);
      const std::uint16_t code = rt::TakeIoCode();
      std::uint16_t expectedCode = 0;
      Check(value == model.ReadInteger(expectedCode));
      Check(code == expectedCode);
      Check(code == 0 || (code == 106 && value == 0));
      break;
    }
    case 1:
    case 2: {
      const std::size_t largest = kind == 1 ? 255 : 1 + step % 7;
      const rt::Text text = rt::ReadText(f, static_cast<std::int32_t>(largest));
      Check(rt::TakeIoCode() == 0);
      Check(text.View() == model.ReadText(largest));
      break;
    }
    default:
      rt::SkipLine(f);
      Check(rt::TakeIoCode() == 0);
      model.SkipLine();
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  source = Source{data + 2, size - 2, 0, std::size_t{data[0]} + 1, 0};
  const std::uint8_t order = data[1];
  Model model{source.data, source.size};

  auto f = std::make_unique<rt::TextFile>();
  const auto buffer = std::make_unique<std::uint8_t[]>(rt::kTextBufferSize);
  rt::InOutRes = 0;
  rt::BindName(*f, "");
  f->bufPtr = buffer.get();
  f->openHook = MemoryOpen;
  rt::OpenForReading(*f);
  Check(rt::TakeIoCode() == 0);

  const std::size_t steps = 2 * source.size + 8;
  for (std::size_t step = 0; step < steps; ++step) {
    RunRead((order >> (2 * (step % 4))) & 3, step, *f, model);
    CheckPosition(*f, model);
  }
  rt::CloseText(*f);
  Check(rt::TakeIoCode() == 0);
  return 0;
}
