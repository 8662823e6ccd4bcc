// The key reader of the terminal console: the bytes read from the terminal
// and not yet decoded, when the first of them came, the key decoder, the
// queue of key events, and the end of input, after which every key read is
// Enter. A sequence is decided by its bytes: only on a legacy terminal is a
// lone ESC (nothing after it yet) the Esc key, once its wait has run out; under the kitty protocol
// every ESC begins a sequence, and a sequence (or a UTF-8 character) left
// unfinished for long is dropped, never typed. Time spent stopped does not
// count. Its clocks are given, so that its timing can be tested without
// waiting.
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

// What the key reader asks of the world around it.
struct KeyTiming {
  std::int64_t (*nowMs)() = NowMs;  // monotonic
  // When the process last went on after a stop (0: never): the wait for
  // the rest of a sequence starts anew there.
  std::int64_t (*continuedMs)() = [] { return std::int64_t{0}; };
  // Whether every ESC begins a sequence (the kitty flags are on).
  bool (*sequencesOnly)() = [] { return false; };
  // Until when a reply to a query of ours is awaited (0: none): a lone ESC
  // may be its start until then.
  std::int64_t (*replyDueUntilMs)() = [] { return std::int64_t{0}; };
};

class KeyReader {
 public:
  // How long the rest of a sequence may take on a legacy terminal before a
  // lone ESC is the Esc key, from the ESC's arrival.
  static constexpr int kEscapeWaitMs = 30;
  // How long an unfinished sequence or character waits before it is dropped.
  static constexpr int kUnfinishedWaitMs = 1000;
  static constexpr std::size_t kCapacity = 4096;

  explicit KeyReader(KeyTiming timing = {}) : timing_(timing) {}

  // Where bytes read from the terminal go, how many fit, and that `count`
  // of them came now.
  std::uint8_t* Space() { return bytes_.End(); }
  std::size_t Room() const { return bytes_.Room(); }
  void Arrived(std::size_t count);
  // Bytes typed earlier (held over a stop, typed before the start, left by
  // line mode) join the queue as if they came now.
  void Add(std::uint8_t byte);
  bool Full() const { return bytes_.Full(); }

  // Whether an unfinished start waits and its time is up: it must be
  // decided as it stands before more bytes are taken in.
  bool WaitedOut() const { return !bytes_.Empty() && WaitLimitMs() == 0; }
  // How long a wait for more input may last before the unfinished start
  // must be decided; -1 when nothing waits (or the event queue is full).
  std::int64_t WaitLimitMs() const;

  // Decodes what the queue holds, as far as it is whole (an unfinished
  // start whose time is up decided, or dropped; all of it once the input
  // has ended). `take` sees every decoded key and reply: a key is queued
  // when it returns true.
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
  const KeyDecoder& Decoder() const { return decoder_; }

 private:
  enum class Settle { Wait, Decide, Drop };

  bool LoneLegacyEscape(const std::uint8_t* start, std::size_t size) const;
  Settle SettleStart(const std::uint8_t* start, std::size_t size, std::int64_t arrivedMs) const;
  std::int64_t DeadlineOf(bool loneEscape, std::int64_t arrivedMs) const;
  // Since when the unfinished start at the front has waited.
  std::int64_t WaitingSinceMs(std::int64_t arrivedMs) const {
    return std::max(arrivedMs, timing_.continuedMs());
  }

  KeyTiming timing_;
  ByteQueue<kCapacity> bytes_;
  std::int64_t firstArrivedMs_ = 0;  // when the first byte of the queue came
  std::int64_t lastArrivedMs_ = 0;
  KeyDecoder decoder_;
  EventQueue events_;
  bool ended_ = false;
};

template <typename Take>
void KeyReader::Decode(Take take) {
  decoder_.PassTime(timing_.nowMs());
  std::size_t offset = 0;
  while (offset < bytes_.Size() && !events_.Full()) {
    const std::uint8_t* start = bytes_.Data() + offset;
    const std::size_t size = bytes_.Size() - offset;
    DecodedInput input = decoder_.Decode(start, size, ended_);
    if (input.kind == DecodedInput::Kind::NeedMore) {
      // A start behind others that were decoded came with the last bytes at the earliest.
      const Settle settle =
          SettleStart(start, size, offset == 0 ? firstArrivedMs_ : lastArrivedMs_);
      if (settle == Settle::Wait) break;
      input = decoder_.Decode(start, size, true);
      if (settle == Settle::Drop) input.kind = DecodedInput::Kind::Nothing;
    }
    if (take(input) && input.kind == DecodedInput::Kind::Key) events_.Push(input.event);
    offset += std::max<std::size_t>(input.length, 1);
  }
  if (offset == 0) return;
  bytes_.Drop(offset);
  firstArrivedMs_ = lastArrivedMs_;
}

}  // namespace platform::terminal
