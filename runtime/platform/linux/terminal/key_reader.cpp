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

// A lone ESC on a legacy terminal is decided once its wait has run out (and
// no reply of ours may be on its way); everything else unfinished is
// dropped after the long wait.
std::int64_t KeyReader::DeadlineOf(std::uint8_t first, std::int64_t arrivedMs) const {
  const std::int64_t since = WaitingSinceMs(arrivedMs);
  if (first != kEscape || timing_.sequencesOnly()) return since + kUnfinishedWaitMs;
  std::int64_t deadline = since + kEscapeWaitMs;
  if (decoder_.CursorReportDue()) deadline = std::max(deadline, decoder_.CursorReportDeadlineMs());
  return std::max(deadline, timing_.replyDueUntilMs());
}

KeyReader::Settle KeyReader::SettleStart(std::uint8_t first, std::int64_t arrivedMs) const {
  if (timing_.nowMs() < DeadlineOf(first, arrivedMs)) return Settle::Wait;
  return first == kEscape && !timing_.sequencesOnly() ? Settle::Decide : Settle::Drop;
}

std::int64_t KeyReader::WaitLimitMs() const {
  if (bytes_.Empty()) return -1;
  const std::int64_t left = DeadlineOf(bytes_.Data()[0], firstArrivedMs_) - timing_.nowMs();
  return std::max<std::int64_t>(0, left);
}

bool KeyReader::TakeEvent(InputEvent& event) {
  if (events_.Pop(event)) return true;
  if (!ended_) return false;
  event = EnterPress();
  return true;
}

}  // namespace platform::terminal
