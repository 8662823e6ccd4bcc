/*
 * Stamps arriving bytes so that the escape wait runs from the latest, and hands out queued events.
 */
#include "runtime/platform/linux/terminal/key_reader.h"

#include "runtime/platform/key_events.h"

namespace platform::terminal {

void KeyReader::Arrived(std::size_t count) {
  bytes_.Grew(count);
  // An empty read must not restart the wait, or a lone ESC would stay undecided longer.
  if (count > 0) lastArrivalMs_ = nowMs_();
}

void KeyReader::Add(const std::uint8_t* bytes, std::size_t count) {
  if (bytes_.Append(bytes, count) > 0) lastArrivalMs_ = nowMs_();
}

void KeyReader::Add(std::uint8_t byte) {
  bytes_.Push(byte);
  lastArrivalMs_ = nowMs_();
}

bool KeyReader::TakeEvent(InputEvent& event) {
  if (events_.Pop(event)) return true;
  if (!ended_) return false;
  event = EnterPress();
  return true;
}

}  // namespace platform::terminal
