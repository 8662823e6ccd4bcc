#include "runtime/platform/linux/terminal/key_reader.h"

#include "runtime/platform/key_events.h"

namespace platform::terminal {

namespace {
constexpr std::uint8_t kEscape = 0x1B;
}

void KeyReader::Arrived(std::size_t count) {
  if (count == 0) return;
  lastArrivedMs_ = timing_.nowMs();
  if (bytes_.Empty()) firstArrivedMs_ = lastArrivedMs_;
  bytes_.Grew(count);
}

void KeyReader::Add(std::uint8_t byte) {
  if (bytes_.Full()) return;
  *bytes_.End() = byte;
  Arrived(1);
}

// An ESC with nothing after it on a legacy terminal, which may be the Esc
// key: once bytes follow it, they are the start of a sequence.
bool KeyReader::LoneLegacyEscape(const std::uint8_t* start, std::size_t size) const {
  return size == 1 && *start == kEscape && !timing_.sequencesOnly();
}

// A lone legacy ESC is decided once its wait has run out (and no reply of
// ours may be on its way); everything else unfinished is dropped after the
// long wait.
std::int64_t KeyReader::DeadlineOf(bool loneEscape, std::int64_t arrivedMs) const {
  const std::int64_t since = WaitingSinceMs(arrivedMs);
  if (!loneEscape) return since + kUnfinishedWaitMs;
  std::int64_t deadline = since + kEscapeWaitMs;
  if (decoder_.CursorReportDue()) deadline = std::max(deadline, decoder_.CursorReportDeadlineMs());
  return std::max(deadline, timing_.replyDueUntilMs());
}

KeyReader::Settle KeyReader::SettleStart(const std::uint8_t* start, std::size_t size,
                                         std::int64_t arrivedMs) const {
  const bool loneEscape = LoneLegacyEscape(start, size);
  if (timing_.nowMs() < DeadlineOf(loneEscape, arrivedMs)) return Settle::Wait;
  return loneEscape ? Settle::Decide : Settle::Drop;
}

std::int64_t KeyReader::WaitLimitMs() const {
  if (bytes_.Empty() || events_.Full()) return -1;  // full: the start waits for room
  const bool loneEscape = LoneLegacyEscape(bytes_.Data(), bytes_.Size());
  const std::int64_t left = DeadlineOf(loneEscape, firstArrivedMs_) - timing_.nowMs();
  return std::max<std::int64_t>(0, left);
}

bool KeyReader::TakeEvent(InputEvent& event) {
  if (events_.Pop(event)) return true;
  if (!ended_) return false;
  event = EnterPress();
  return true;
}

}  // namespace platform::terminal
