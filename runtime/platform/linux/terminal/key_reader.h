// The key reader of the terminal console: the bytes read from the terminal
// and not yet decoded, the deadline by which a lone ESC is the Esc key and
// not the start of a sequence, the key decoder, the queue of key events,
// and the end of input, after which every key read is Enter. Its clock
// is given, so that its timing can be tested without waiting.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "runtime/platform/console.h"
#include "runtime/platform/linux/clock.h"
#include "runtime/platform/linux/terminal/byte_queue.h"
#include "runtime/platform/linux/terminal/event_queue.h"
#include "runtime/platform/linux/terminal/key_decoder.h"

namespace platform::terminal {

class KeyReader {
 public:
  using Clock = std::int64_t (*)();  // milliseconds, monotonic
  // How long the rest of a sequence may take before a lone ESC is the Esc key.
  static constexpr int kEscapeWaitMs = 30;
  static constexpr std::size_t kCapacity = 4096;

  explicit KeyReader(Clock nowMs = NowMs) : nowMs_(nowMs) {}

  // Where bytes read from the terminal go, how many fit, and that `count`
  // of them came now.
  std::uint8_t* Space() { return bytes_.End(); }
  std::size_t Room() const { return bytes_.Room(); }
  void Arrived(std::size_t count);
  // Bytes typed earlier (held over a stop, typed before the start, left by
  // line mode) join the queue as if they came now.
  void Add(const std::uint8_t* bytes, std::size_t count);
  void Add(std::uint8_t byte);
  bool Full() const { return bytes_.Full(); }

  // Whether the start of a sequence waits and its time is up: it must be
  // decided as it stands before more bytes are taken in.
  bool WaitedOut() const { return !bytes_.Empty() && SinceArrival() >= kEscapeWaitMs; }
  // How long a wait for more input may last before the queued start of a
  // sequence must be decided; -1 when nothing waits.
  std::int64_t WaitLimitMs() const {
    return bytes_.Empty() ? -1 : std::max<std::int64_t>(0, kEscapeWaitMs - SinceArrival());
  }

  // Decodes what the queue holds, as far as it is whole (all of it once the
  // wait ran out or the input ended). `take` sees every decoded key and
  // reply: a key is queued when it returns true.
  template <typename Take>
  void Decode(Take take);

  // The oldest key event; Enter once the input has ended; false when none.
  bool TakeEvent(InputEvent& event);
  bool HasEvents() const { return !events_.Empty(); }
  void PushEvent(const InputEvent& event) { events_.Push(event); }

  // The terminal has gone: no more bytes come.
  void End() { ended_ = true; }
  bool Ended() const { return ended_; }

  KeyDecoder& Decoder() { return decoder_; }

 private:
  std::int64_t SinceArrival() const { return nowMs_() - lastArrivalMs_; }

  Clock nowMs_;
  ByteQueue<kCapacity> bytes_;
  std::int64_t lastArrivalMs_ = 0;
  KeyDecoder decoder_;
  EventQueue events_;
  bool ended_ = false;
};

template <typename Take>
void KeyReader::Decode(Take take) {
  const bool complete = ended_ || SinceArrival() >= kEscapeWaitMs;
  std::size_t offset = 0;
  while (offset < bytes_.Size() && !events_.Full()) {
    const DecodedInput input =
        decoder_.Decode(bytes_.Data() + offset, bytes_.Size() - offset, complete);
    if (input.kind == DecodedInput::Kind::NeedMore) break;
    if (take(input) && input.kind == DecodedInput::Kind::Key) events_.Push(input.event);
    offset += std::max<std::size_t>(input.length, 1);
  }
  bytes_.Drop(offset);
}

}  // namespace platform::terminal
